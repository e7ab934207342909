// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMRefreshtokenDataEngine.h"

#include "core/settings/AppSettings.h"

// Posts the token as the form field user_refresh_token. The full URL is built here from the
// production host setting instead of passing a bare path, and the reply goes to `complete` with
// alert type None.
std::shared_ptr<NQBaseDataEngine>
VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(const QString &token, QObject *control,
                                                              NQResponseBlock complete)
{
    const QString url = AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/refreshtoken");
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, url, {{QStringLiteral("user_refresh_token"), token}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
