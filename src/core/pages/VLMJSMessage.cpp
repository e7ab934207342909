// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/pages/VLMJSMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// Turns the text a page posts into a command, callback id and parameters, and an answer back into
// script text. parse() decodes the parameters once; decodedAgain() decodes that result a second
// time, and dictionary() builds its JSON from it. Input that does not fit gives nullopt.
QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// Reads ASCII digits up to the first other character: "12ab" gives 12, "-5" gives 0. The 64-bit
// value is checked after each digit, so a number beyond int ends as 0 before it can overflow.
int leadingNumber(const QString &field)
{
    qint64 value = 0;
    for (const QChar c : field) {
        if (!c.isDigit() || c.unicode() > 127)
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return int(value);
}

} // namespace

std::optional<VLMJSMessage> VLMJSMessage::parse(const QString &text)
{
    static const QString prefixes[] = {QStringLiteral("jsbridge:"), QStringLiteral("JsBridge:")};
    const bool bridge = std::any_of(std::begin(prefixes), std::end(prefixes),
                                    [&](const QString &p) { return text.startsWith(p, Qt::CaseSensitive); });
    if (!bridge)
        return std::nullopt;
    // Splitting before decoding keeps an encoded colon (%3A) inside the parameters.
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() < 4)
        return std::nullopt;
    VLMJSMessage message;
    message.command = fields.at(1);
    message.callbackId = leadingNumber(fields.at(2));
    QString parameters = percentDecoded(fields.at(3));
    if (parameters.contains(QLatin1Char('"'))) {
        if (parameters.size() < 2)
            return std::nullopt;
        // {"a":1} becomes "a":1 here; dictionary() and wrapped() put the braces back.
        parameters = parameters.mid(1, parameters.size() - 2);
    }
    message.parameters = parameters;
    return message;
}

QString VLMJSMessage::decodedAgain() const
{
    QString text = parameters;
    // Must come before the decoding, so that %2B ends as a real plus: "a+b%2Bc" gives "a b+c".
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return percentDecoded(text);
}

std::optional<QJsonObject> VLMJSMessage::dictionary() const
{
    const QByteArray json = (QLatin1Char('{') + decodedAgain() + QLatin1Char('}')).toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString VLMJSMessage::answerScript(int callbackId, const QString &answer)
{
    // JSON escapes backslashes, double quotes and control characters; what is left for a single-quoted script
    // string are the single quote and the two line separators JSON lets through.
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact));
    // Drops the [" and "] of the compact array.
    literal = literal.mid(2, literal.size() - 4);
    // Done after the JSON step, which would double this backslash.
    literal.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    // The two-argument arg() fills both places in one pass, so a "%1" inside the answer stays as
    // it is.
    return QStringLiteral("VelmoraBridge.ResultCallBack(%1,'%2')").arg(QString::number(callbackId), literal);
}
