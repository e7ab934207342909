// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMLoginDataEngine.h"

#include "net/ProvisionalApi.h"

QString VLMLoginDataEngine::qrLoginTitle()
{
    return QStringLiteral("Velmora Mac版");
}

void VLMLoginDataEngine::getQRImageWithControl(QObject *control, ApiCompletion complete)
{
    ProvisionalApi::post(control, QStringLiteral("/api/v1/qrcodefetch"), {{QStringLiteral("title"), qrLoginTitle()}},
                         std::move(complete));
}

void VLMLoginDataEngine::checkQRStatusWithControl(QObject *control, const QString &qrcodeToken,
                                                  ApiCompletion complete)
{
    ProvisionalApi::post(control, QStringLiteral("/api/v1/qrcodecheck"),
                         {{QStringLiteral("oauth_qrcode_token"), qrcodeToken}}, std::move(complete));
}
