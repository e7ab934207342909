// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The stand-in's session endpoints: server time, user details, CDN signing data, device report, token refresh and
// the web-link login, plus a test-only echo route ("/test/echo") that answers with what it received.
//
// Test controls in Standin::data(): "server_time_offset" (seconds added to the server clock), "server_time_as_text"
// (true: the time comes as a numeric text), "launch_tokens" (object launch token -> user id, each usable once),
// "token_error_code" (the code a missing or unknown access token gets; 401 when absent).

#include <QString>

namespace standin {

class Standin;

void registerSessionRoutes(Standin &standin);

// The CDN key text as the client expects it: Base64 of the Base64 text of "key||time" cut into four slices and
// reordered, so that the client's unscrambling gives the key and time back.
[[nodiscard]] QString scrambleCdnKey(const QString &key, const QString &time);

} // namespace standin
