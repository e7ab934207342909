// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/data/VLMLiveDetailDataEngine.h"

#include "core/settings/AppSettings.h"

std::shared_ptr<NQBaseDataEngine> VLMLiveDetailDataEngine::liveID(QObject *control, const QString &liveID,
                                                                  NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/api/v1/videodetail"),
        {{QStringLiteral("video_id"), liveID.isNull() ? QString(QLatin1String("")) : liveID}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMLiveVideoDataEngine::videosignControl(QObject *control, const QString &videoId,
                                                                           const QString &type,
                                                                           const std::optional<QString> &password,
                                                                           NQResponseBlock complete)
{
    QVariantMap params{{QStringLiteral("video_id"), videoId}, {QStringLiteral("type"), type}};
    if (password)
        params.insert(QStringLiteral("live_password"), *password);
    const QString url = AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/videosign");
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, url, params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
