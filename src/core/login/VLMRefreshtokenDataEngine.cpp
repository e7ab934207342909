// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMRefreshtokenDataEngine.h"

#include "settings/AppSettings.h"

std::shared_ptr<NQBaseDataEngine>
VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(const QString &token, QObject *control,
                                                             NQResponseBlock complete)
{
    const QString url = AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/refreshtoken");
    return NQBaseDataEngine::callAPIWithServiceType(control, 0, url, {{QStringLiteral("user_refresh_token"), token}},
                                                    NQAPIBaseRequestDataModel::FormPost, 0, {}, std::move(complete));
}
