// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMLoginDataEngine.h"

#include "core/settings/AppSettings.h"

#include <QCryptographicHash>

QString VLMLoginDataEngine::qrLoginTitle()
{
    return QStringLiteral("Velmora Mac版");
}

std::shared_ptr<NQBaseDataEngine> VLMLoginDataEngine::getQRImageWithControl(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/qrcodefetch"),
                                                    {{QStringLiteral("title"), qrLoginTitle()}},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMLoginDataEngine::checkQRStatusWithControl(QObject *control, const QString &qrcodeToken, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/qrcodecheck"),
                                                    {{QStringLiteral("oauth_qrcode_token"), qrcodeToken}},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

namespace {

std::shared_ptr<NQBaseDataEngine> productionPost(QObject *control, const QString &path, const QVariantMap &parameters,
                                                 NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, AppSettings::value(AppSettings::kProductionApiHost) + path, parameters,
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}

} // namespace

std::shared_ptr<NQBaseDataEngine> VLMLoginDataEngine::loginWithControl(QObject *control, const QString &userName,
                                                                       const QString &pwd, NQResponseBlock complete)
{
    return productionPost(control, QStringLiteral("/api/v1/currency/login"),
                          {{QStringLiteral("target"), userName}, {QStringLiteral("password"), pwd}},
                          std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMLoginDataEngine::webinarLoginWithControl(QObject *control, const QVariantMap &dic,
                                                                              NQResponseBlock complete)
{
    return productionPost(control, QStringLiteral("/external/webinar/login"), dic, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMLoginDataEngine::webinarGetLiveWithController(QObject *controller, const QVariantMap &dic, NQResponseBlock complete)
{
    return productionPost(controller, QStringLiteral("/external/webinar/getlive"), dic, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMLoginDataEngine::webinarChecklivetimeWithControl(QObject *control, const QVariantMap &dic, NQResponseBlock complete)
{
    return productionPost(control, QStringLiteral("/external/webinar/checklivetime"), dic, std::move(complete));
}

QVariantMap VLMLoginDataEngine::webinarLoginParameters(const QString &email, const QString &num, qint64 timestamp,
                                                       const QString &appid, const QString &signingKey)
{
    const QString time = QString::number(timestamp);
    const QString text = signingKey + QLatin1Char('-') + appid + QLatin1Char('-') + time + QLatin1Char('-') + email;
    const QString signature =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    return {{QStringLiteral("appid"), appid},
            {QStringLiteral("timestamp"), time},
            {QStringLiteral("content"), email},
            {QStringLiteral("type"), QStringLiteral("email")},
            {QStringLiteral("platform"), QStringLiteral("osx")},
            {QStringLiteral("num"), num},
            {QStringLiteral("signature"), signature}};
}
