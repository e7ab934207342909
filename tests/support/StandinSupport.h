// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The stand-in fixture of the tests: settings of this test run only, the stand-in started on a free loopback port,
// the client pointed at it and, where a test needs it, signed in as one of its demo users.

#include "SignedIn.h"
#include "Standin.h"
#include "TestSettings.h"
#include "core/settings/AppSettings.h"

namespace TestSupport {

// Points the client at the stand-in the documented way: the custom API environment on the stand-in's base URL, and
// every fixed host (production API, web site, room server) on it too.
inline void pointClientAt(const standin::Standin &standin)
{
    AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
    AppSettings::setValue(AppSettings::kCustomApiBaseUrl, standin.baseUrl());
    AppSettings::setValue(AppSettings::kProductionApiHost, standin.baseUrl());
    AppSettings::setValue(AppSettings::kWebSite, standin.baseUrl());
    AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(standin.port()));
}

// Settings of this run only (useTestSettings), the stand-in started and the client pointed at it; false when the
// stand-in cannot listen.
[[nodiscard]] inline bool startStandin(standin::Standin &standin)
{
    useTestSettings();
    if (!standin.start())
        return false;
    pointClientAt(standin);
    return true;
}

// startStandin, and the client signed in as the demo user `userId` (signInAs).
[[nodiscard]] inline bool startStandinSignedIn(standin::Standin &standin, const QString &userId,
                                               const QString &nickname = QString())
{
    if (!startStandin(standin))
        return false;
    signInAs(standin, userId, nickname);
    return true;
}

} // namespace TestSupport
