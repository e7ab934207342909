// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Texts that a server sends for the user to read (error messages, refusals). Only JSON texts count; they are shown
// trimmed, and a text longer than any real message is cut so that it cannot flood a window.

#include <QJsonValue>
#include <QString>

namespace ServerText {

// Characters shown at most; a longer text is cut there and ends in "…".
inline constexpr qsizetype kMaxShownChars = 300;

// The text as it may be shown; empty when the value is not a text or holds only white space.
[[nodiscard]] QString shown(const QJsonValue &value);
// The text cut to at most `maxChars` characters, the last of them "…" when it was cut; a character is never split.
[[nodiscard]] QString cut(const QString &text, qsizetype maxChars);

} // namespace ServerText
