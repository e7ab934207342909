// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMUserInfoDataEngine.h"

// Requests the details with a form POST that has no parameters: no user id or token is passed
// here, just the owner and the callback.
std::shared_ptr<NQBaseDataEngine> VLMUserInfoDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/userview"),
                                                    {}, NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
