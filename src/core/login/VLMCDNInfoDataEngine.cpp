// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMCDNInfoDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMCDNInfoDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/cdnhostkey"),
                                                    {}, NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
