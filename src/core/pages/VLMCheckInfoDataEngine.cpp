// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/pages/VLMCheckInfoDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMCheckInfoDataEngine::checkinfoWithLive_id(const QString &liveId, QObject *control,
                                                                               NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/api/v2/checkinfo"), {{QStringLiteral("live_id"), liveId}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
