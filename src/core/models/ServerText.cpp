// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/ServerText.h"

namespace ServerText {

QString shown(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    QString text = value.toString().trimmed();
    if (text.size() <= kMaxShownChars)
        return text;
    qsizetype cut = kMaxShownChars - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never split a character in two
    text.truncate(cut);
    text.append(QChar(0x2026));
    return text;
}

} // namespace ServerText
