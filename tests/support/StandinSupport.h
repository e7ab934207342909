// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Points the client at the stand-in the documented way: the custom API environment on the stand-in's base URL, and
// every fixed host (production API, web site, room server) on it too.

#include "Standin.h"
#include "core/settings/AppSettings.h"

namespace TestSupport {

inline void pointClientAt(const standin::Standin &standin)
{
    AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
    AppSettings::setValue(AppSettings::kCustomApiBaseUrl, standin.baseUrl());
    AppSettings::setValue(AppSettings::kProductionApiHost, standin.baseUrl());
    AppSettings::setValue(AppSettings::kWebSite, standin.baseUrl());
    AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(standin.port()));
}

} // namespace TestSupport
