// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMWebLaunchLoginDataEngine.h"

// Posts the launch token and its expiry as the form fields launch_token and token_expire, both as
// the texts given by the caller. The path is bare, and the reply goes to `complete` with alert
// type None.
std::shared_ptr<NQBaseDataEngine> VLMWebLaunchLoginDataEngine::control(QObject *control, const QString &launchToken,
                                                                       const QString &exprie, NQResponseBlock complete)
{
    const QVariantMap params{{QStringLiteral("launch_token"), launchToken}, {QStringLiteral("token_expire"), exprie}};
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/desktop/v1/launchlogin"), params,
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
