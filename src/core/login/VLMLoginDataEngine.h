// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login endpoints: the QR-code login's form POSTs go to the environment's API base; the user-name and
// meeting-number logins go to the production API host whatever the environment. None shows anything on failure (the
// login screens show their own errors); each is cancelled when `control` goes away.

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

    // Production "/api/v1/currency/login" with `target` and `password`: data.user_detail, data.user_access_token,
    // data.user_refresh_token.
    static std::shared_ptr<NQBaseDataEngine> loginWithControl(QObject *control, const QString &userName,
                                                              const QString &pwd, NQResponseBlock complete);

    // The meeting-number (webinar) endpoints on the production host; each takes the caller's parameters unchanged.
    // "/external/webinar/login": the signed login parameters (webinarLoginParameters); a login reply.
    static std::shared_ptr<NQBaseDataEngine> webinarLoginWithControl(QObject *control, const QVariantMap &dic,
                                                                     NQResponseBlock complete);
    // "/external/webinar/getlive" with `liveId`: data is the meeting detail.
    static std::shared_ptr<NQBaseDataEngine> webinarGetLiveWithController(QObject *controller, const QVariantMap &dic,
                                                                          NQResponseBlock complete);
    // "/external/webinar/checklivetime" with `meeting_id`: an error reply when the meeting may not start now.
    static std::shared_ptr<NQBaseDataEngine> webinarChecklivetimeWithControl(QObject *control, const QVariantMap &dic,
                                                                             NQResponseBlock complete);

    // The signed login parameters for the e-mail address and attendee count at `timestamp` (seconds since 1970):
    // appid, timestamp, content, type "email", platform "osx", num and signature, the lowercase hexadecimal SHA-256
    // of "<key>-<appid>-<timestamp>-<content>".
    [[nodiscard]] static QVariantMap webinarLoginParameters(const QString &email, const QString &num, qint64 timestamp,
                                                            const QString &appid, const QString &signingKey);
};
