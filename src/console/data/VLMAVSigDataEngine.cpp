// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/data/VLMAVSigDataEngine.h"

#include "core/settings/AppSettings.h"

std::shared_ptr<NQBaseDataEngine> VLMAVSigDataEngine::control(QObject *control, const QString &userID,
                                                              const QString &roomId, bool cloudPath,
                                                              NQResponseBlock complete)
{
    QVariantMap params{{QStringLiteral("user"), userID}, {QStringLiteral("room_id"), roomId}};
    if (cloudPath)
        params.insert(QStringLiteral("webrtc"), QStringLiteral("1"));
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/tlssig"),
                                                    params, NQAPIBaseRequestDataModel::Get, NQAlertType::None, {},
                                                    std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMIliveaccountDataEngine::iliveaccountControl(QObject *control,
                                                                                 NQResponseBlock complete)
{
    const QString url = AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/iliveaccount");
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, url, {},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
