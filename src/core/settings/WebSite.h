// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The product's web site (setting AppSettings::kWebSite): which page addresses belong to it, and the addresses the
// client builds for its pages. Only the site's own pages get the script bridge and the access token.

#include <QString>
#include <QUrl>

namespace WebSite {

// The configured web site's base address.
[[nodiscard]] QUrl base();
// The site's API base: the web site followed by "/api/v1".
[[nodiscard]] QString apiBase();

// The address is a page of the product's own web site: the site's scheme over a private transport (https; plain
// http only for a loopback site), the site's port, and the site's host or a subdomain of it (compared on a dot
// boundary of the parsed host, never as a substring).
[[nodiscard]] bool isOwnSite(const QUrl &url);

// The address a page is loaded with: "platform=osx" added to its query, and the access token too when the address
// is on the own site and a token is given. The parameters are added as query items, so the address's own query
// stays as it was.
[[nodiscard]] QUrl pageAddress(const QUrl &address, const QString &accessToken);

// The address for a log line: without its query (which may hold the token).
[[nodiscard]] QString forLog(const QUrl &address);

} // namespace WebSite
