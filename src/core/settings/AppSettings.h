// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Every host, key and application id the client uses is a setting: read from the user-defaults store under the
// key below, with the default given here. Point the client at another server by writing these keys (the demo and
// the tests do exactly that for the local stand-in).

#include <QString>

class QUrl;

namespace AppSettings {

// Base URL ("https://host") of the production API.
inline constexpr char kProductionApiHost[] = "settings/productionApiHost";
// Base URL of the sandbox API (develop, test, pre-release and hot-fix environments).
inline constexpr char kSandboxApiHost[] = "settings/sandboxApiHost";
// Base URL of the product's web site.
inline constexpr char kWebSite[] = "settings/webSite";
// Host (and port) of the room WebSocket server, without scheme.
inline constexpr char kRoomHost[] = "settings/roomHost";
// Full URL of the store's version lookup.
inline constexpr char kStoreLookupUrl[] = "settings/storeLookupUrl";

// API environment chosen at start: "release" (the default), "develop", "test", "prerelease", "hotfix" or "custom".
inline constexpr char kApiEnvironment[] = "settings/apiEnvironment";
// Base URL of the custom environment ("https://host[:port]"; plain http only for a loopback host).
inline constexpr char kCustomApiBaseUrl[] = "settings/customApiBaseUrl";

// How the CDN key of the post-login steps is unscrambled, as agreed with the server: the three cut positions that
// make four slices, and the order in which the slices are joined again (slice indexes 0 to 3).
inline constexpr char kCdnKeySliceCuts[] = "settings/cdnKeySliceCuts";
inline constexpr char kCdnKeySliceOrder[] = "settings/cdnKeySliceOrder";

// The meeting-number login: the application's id at the webinar interface (a short decimal text agreed with the
// server) and the key its requests are signed with (64 lowercase hexadecimal characters agreed with the server; it is
// configured at deployment and never built in: without it the meeting-number login is refused).
inline constexpr char kWebinarAppId[] = "settings/webinarAppId";
inline constexpr char kWebinarSigningKey[] = "settings/webinarSigningKey";

// The product's application id at the cloud audio/video service (a positive 32-bit number).
inline constexpr char kCloudAvAppId[] = "settings/cloudAvAppId";

[[nodiscard]] QString value(const char *key);
void setValue(const char *key, const QString &value);
[[nodiscard]] QString defaultValue(const char *key);

// A host the client may hand credentials to in plain text: a loopback address (the local stand-in).
[[nodiscard]] bool isLoopbackHost(const QString &host);
// The one rule for every request the client makes: https to any host, plain http only to a loopback host.
[[nodiscard]] bool isPrivateTransport(const QUrl &url);

} // namespace AppSettings
