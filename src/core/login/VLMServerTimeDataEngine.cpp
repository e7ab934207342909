// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMServerTimeDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMServerTimeDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, 0, QStringLiteral("/api/v1/server/timestamp"), {},
                                                    NQAPIBaseRequestDataModel::FormPost, 0, {}, std::move(complete));
}
