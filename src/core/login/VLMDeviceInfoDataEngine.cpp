// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMDeviceInfoDataEngine.h"

#include "platform/DeviceInfo.h"

#include <QDebug>

QVariantMap VLMDeviceInfoDataEngine::deviceParameters()
{
    return {
        {QStringLiteral("uuid"), DeviceInfo::machineUuid()},
        {QStringLiteral("pushservice"), 0},
        {QStringLiteral("systemversion"), DeviceInfo::systemVersion()},
        {QStringLiteral("devicestype"), DeviceInfo::modelIdentifier()},
    };
}

std::shared_ptr<NQBaseDataEngine> VLMDeviceInfoDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/devices"),
                                                    deviceParameters(), NQAPIBaseRequestDataModel::FormPost,
                                                    NQAlertType::None, {}, std::move(complete));
}

void VLMDeviceInfoDataEngine::reportDeviceInfo(QObject *control)
{
    VLMDeviceInfoDataEngine::control(control, [](const QJsonObject &, const std::optional<NQAPIError> &error) {
        if (error)
            qInfo().noquote() << QStringLiteral("设备信息上报失败：%1").arg(error->description);
        else
            qInfo().noquote() << QStringLiteral("设备信息上报成功：%1").arg(QStringLiteral("200"));
    });
}
