// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMWebLaunchLink.h"

#include <QUrl>

namespace {

// An ASCII hexadecimal digit (any other character, whatever its code, is none).
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Percent-decodes UTF-8 text; none for a "%" not followed by two hexadecimal digits.
std::optional<QString> decoded(const QString &text)
{
    // Checks the escapes first, since fromPercentEncoding() reports no error. Two characters must
    // follow the "%": in "a%4" it is at index 1, and 1 + 2 reaches the size 3, so the text is
    // refused before at() reads past the end.
    for (qsizetype i = text.indexOf(QLatin1Char('%')); i >= 0; i = text.indexOf(QLatin1Char('%'), i + 1)) {
        if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
            return std::nullopt;
    }
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::optional<VLMWebLaunchLink> VLMWebLaunchLink::parse(const QString &link)
{
    const QStringList parts = link.split(QStringLiteral("//?"));
    if (parts.size() < 2)
        return std::nullopt;
    VLMWebLaunchLink result;
    // fields[i] receives the value of names[i], so both lists need the same order and the loop
    // bound below their length.
    QString VLMWebLaunchLink::*const fields[] = {&VLMWebLaunchLink::launch_token, &VLMWebLaunchLink::token_expire,
                                                 &VLMWebLaunchLink::uasid,        &VLMWebLaunchLink::id,
                                                 &VLMWebLaunchLink::type,         &VLMWebLaunchLink::liveid};
    static const QString names[] = {QStringLiteral("launch_token"), QStringLiteral("token_expire"),
                                    QStringLiteral("uasid"),        QStringLiteral("id"),
                                    QStringLiteral("type"),         QStringLiteral("liveid")};
    for (const QString &piece : parts.at(1).split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const auto key = decoded(piece.left(equals));
        const auto value = decoded(piece.mid(equals + 1));
        // Keys outside the list are decoded too, so a bad escape in an unknown parameter also
        // rejects the link.
        if (!key || !value)
            return std::nullopt;
        for (int i = 0; i < 6; ++i)
            if (*key == names[i])
                result.*fields[i] = *value;
    }
    return result;
}
