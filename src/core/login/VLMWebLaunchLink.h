// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A link of the application's URL scheme that opens a live: "<scheme>://?type=live&id=…&launch_token=…&
// token_expire=…&uasid=…". The query is the text after the first "//?" (up to a second one, if any); it is split at
// "&" and each piece at its first "=" before each key and value is percent-decoded, so encoded "&" and "=" stay
// inside their value and a token's "=" padding is kept. Pieces without "=" are skipped; a later piece replaces an
// earlier one with the same key. A link with a malformed percent escape is not read at all.

#include <QString>

#include <optional>

struct VLMWebLaunchLink {
    QString launch_token;
    QString token_expire;
    QString uasid;
    QString id;
    QString type;
    QString liveid; // read and not used

    [[nodiscard]] static std::optional<VLMWebLaunchLink> parse(const QString &link);

    // A live link: `type` is "live".
    [[nodiscard]] bool isLive() const { return type == QLatin1String("live"); }
    // It carries what a login needs: the launch token and its expiry.
    [[nodiscard]] bool hasTokens() const { return !launch_token.isEmpty() && !token_expire.isEmpty(); }
};
