// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftDataEngine.h"

namespace {

std::shared_ptr<NQBaseDataEngine> post(QObject *owner, const char *path, const QVariantMap &params,
                                       NQResponseBlock completion)
{
    return NQBaseDataEngine::callAPIWithServiceType(owner, NQServiceType::Main, QLatin1String(path), params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(completion));
}

} // namespace

std::shared_ptr<NQBaseDataEngine> VLMGiftDataEngine::giftsWithLive_id(const QString &liveid, QObject *owner,
                                                                      NQResponseBlock completion)
{
    return post(owner, "/api/v2/gifts", {{QStringLiteral("liveid"), liveid}}, std::move(completion));
}

std::shared_ptr<NQBaseDataEngine> VLMGiftDataEngine::recordGiftWithLive_id(const QString &liveid, const QString &giftId,
                                                                           const QString &price, QObject *owner,
                                                                           NQResponseBlock completion)
{
    return post(
        owner, "/api/v2/record/gift",
        {{QStringLiteral("liveid"), liveid}, {QStringLiteral("gift_id"), giftId}, {QStringLiteral("price"), price}},
        std::move(completion));
}
