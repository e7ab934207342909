// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The QR-code login endpoints: form POSTs to the environment's API base. Both show nothing on failure (the login
// screen shows its own errors) and are cancelled when `control` goes away.

#include "core/api/NQBaseDataEngine.h"

class VLMLoginDataEngine {
public:
    VLMLoginDataEngine() = delete;

    // The name under which the client asks for the login.
    static QString qrLoginTitle();

    // POST "/api/v1/qrcodefetch": data.qrcode_base64, data.oauth_qrcode_token, data.oauth_qrcode_token_expire.
    static std::shared_ptr<NQBaseDataEngine> getQRImageWithControl(QObject *control, NQResponseBlock complete);
    // POST "/api/v1/qrcodecheck": data.user_detail, data.user_access_token, data.user_refresh_token, data.status.
    static std::shared_ptr<NQBaseDataEngine> checkQRStatusWithControl(QObject *control, const QString &qrcodeToken,
                                                                      NQResponseBlock complete);
};
