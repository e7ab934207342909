// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMCDNInfoDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMCDNInfoDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, 0, QStringLiteral("/api/v1/cdnhostkey"), {},
                                                    NQAPIBaseRequestDataModel::FormPost, 0, {}, std::move(complete));
}
