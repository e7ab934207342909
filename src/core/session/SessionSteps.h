// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The session's requests that start-up, the login completion and the home window run, each with the outcome in
// the form those screens need.

#include "net/ApiResult.h"

#include <QString>

#include <functional>

class QObject;

namespace SessionSteps {

// The post-login steps (server time, user details, CDN data). `done` gets the empty text on success, the error's
// text otherwise; it runs once.
void runPostLoginSteps(QObject *owner, std::function<void(const QString &error)> done);

// Reports the device; the outcome is only logged.
void reportDevice(QObject *owner);

// Exchanges the refresh token for a new pair; on success both are stored. `done` gets whether it worked.
void refreshTokens(QObject *owner, const QString &refreshToken, std::function<void(bool ok)> done);

} // namespace SessionSteps
