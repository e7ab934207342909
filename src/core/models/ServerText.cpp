// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/ServerText.h"

namespace ServerText {

QString shown(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    return cut(value.toString().trimmed(), kMaxShownChars);
}

QString cut(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars < 2)
        return QString(QChar(0x2026));
    qsizetype end = maxChars - 1;
    if (text.at(end - 1).isHighSurrogate())
        --end; // never split a character in two
    return text.left(end) + QChar(0x2026);
}

} // namespace ServerText
