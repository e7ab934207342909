// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/tips/VLMDaShangDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMDaShangDataEngine::daShang(QObject *owner, const QString &liveID,
                                                                const QString &score, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        owner, NQServiceType::Main, QStringLiteral("/api/v1/videoreward"),
        {{QStringLiteral("live_id"), liveID}, {QStringLiteral("score"), score}}, NQAPIBaseRequestDataModel::FormPost,
        NQAlertType::None, {}, std::move(complete));
}
