// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMUserInfoDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMUserInfoDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, 0, QStringLiteral("/api/v1/userview"), {},
                                                    NQAPIBaseRequestDataModel::FormPost, 0, {}, std::move(complete));
}
