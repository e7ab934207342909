// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMLoginDataEngine.h"

QString VLMLoginDataEngine::qrLoginTitle()
{
    return QStringLiteral("Velmora Mac版");
}

std::shared_ptr<NQBaseDataEngine> VLMLoginDataEngine::getQRImageWithControl(QObject *control,
                                                                            NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/qrcodefetch"),
                                                    {{QStringLiteral("title"), qrLoginTitle()}},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
        std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMLoginDataEngine::checkQRStatusWithControl(QObject *control,
                                                                               const QString &qrcodeToken,
                                                                               NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/qrcodecheck"),
                                                    {{QStringLiteral("oauth_qrcode_token"), qrcodeToken}},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
        std::move(complete));
}
