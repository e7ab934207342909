// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The text of a bridge message and of its answer. A page posts "jsbridge:" (or "JsBridge:", these two forms only)
// followed by the command, the callback id and the percent-encoded parameters, separated by ":"; fields after the
// third are ignored. The client answers with the script "VelmoraBridge.ResultCallBack(<id>,'<answer>')".

#include <QJsonObject>
#include <QString>

#include <optional>

struct VLMJSMessage {
    QString command; // as the page wrote it
    int callbackId = 0; // the leading digits of the second field; 0 when there are none
    QString parameters; // percent-decoded; a text holding a double quote has lost its first and last character

    // The bridge message the text holds; none for any other text, one with fewer than three fields after the
    // prefix, or decoded parameters too short to lose their outer characters.
    [[nodiscard]] static std::optional<VLMJSMessage> parse(const QString &text);

    // The command as the dispatcher compares it (lower-cased).
    [[nodiscard]] QString lowerCommand() const { return command.toLower(); }
    // The parameters as a dictionary: "+" read as a blank, percent-decoded once more, wrapped as "{...}" and read as
    // a JSON object; none when that is no JSON object.
    [[nodiscard]] std::optional<QJsonObject> dictionary() const;
    // The parameters with "+" read as a blank and percent-decoded once more (the key of "getshareobject").
    [[nodiscard]] QString decodedAgain() const;
    // The parameters wrapped as "{...}" (the page's data handed to the catalog sheets).
    [[nodiscard]] QString wrapped() const { return QLatin1Char('{') + parameters + QLatin1Char('}'); }

    // The answer script. The answer is written as a script string literal that the page reads back exactly
    // (quotes, backslashes, line breaks and other control characters escaped).
    [[nodiscard]] static QString answerScript(int callbackId, const QString &answer);
};
