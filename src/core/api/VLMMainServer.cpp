// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/VLMMainServer.h"

#include "core/settings/AppSettings.h"

VLMMainServer::VLMMainServer()
{
    setEnvironmentType(Release);
}

QString VLMMainServer::developApiBaseUrl()
{
    return AppSettings::value(AppSettings::kSandboxApiHost);
}
QString VLMMainServer::testApiBaseUrl()
{
    return AppSettings::value(AppSettings::kSandboxApiHost);
}
QString VLMMainServer::prereleaseApiBaseUrl()
{
    return AppSettings::value(AppSettings::kSandboxApiHost);
}
QString VLMMainServer::hotfixApiBaseUrl()
{
    return AppSettings::value(AppSettings::kSandboxApiHost);
}
QString VLMMainServer::releaseApiBaseUrl()
{
    return AppSettings::value(AppSettings::kProductionApiHost);
}
