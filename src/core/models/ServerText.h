// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Texts from outside shown to the user: what a server sends for the user to read (error messages, refusals), and what
// members of a room write (names, chat, gifts). Only JSON texts count for shown(); they are shown trimmed, and a text
// longer than any real message is cut so that it cannot flood a window.

#include <QJsonValue>
#include <QString>

namespace ServerText {

// Characters shown at most; a longer text is cut there and ends in "…".
inline constexpr qsizetype kMaxShownChars = 300;
// Characters of such a text written to the log at most.
inline constexpr qsizetype kMaxLoggedChars = 300;

// The text as it may be shown; empty when the value is not a text or holds only white space.
[[nodiscard]] QString shown(const QJsonValue &value);
// The text cut to at most `maxChars` UTF-16 units, the last of them "…" when it was cut. The cut falls between two
// characters as the reader sees them (grapheme clusters): never inside a surrogate pair, a base letter with its
// combining marks, an emoji sequence or a flag; when the first character alone is longer than the room left, "…" is
// all that remains. The cost grows with `maxChars`, not with the length of the text.
[[nodiscard]] QString cut(const QString &text, qsizetype maxChars);
// The start of the character (grapheme cluster) that holds the UTF-16 unit at `position`; `position` itself when a
// character begins there. Looks only at the text before `position` and the code point there.
[[nodiscard]] qsizetype characterStart(const QString &text, qsizetype position);
// The text as the log shows it: whole up to kMaxLoggedChars, otherwise cut there (as cut() does) and followed by its
// length.
[[nodiscard]] QString logged(const QString &text);

} // namespace ServerText
