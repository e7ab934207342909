// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The steps after any login: the server's clock, the user's full details and the CDN signing data, fetched in that
// order, one after the other. On success the session gets the user, the CDN data and the server-client time
// difference, and the user defaults "user_id"; the first failure ends the run and stores nothing. The callback is
// called exactly once. The run keeps itself alive while a request is out, so callers need not hold it.

#include "core/api/NQAPIBaseRequestDataModel.h"
#include "core/models/ReplyModels.h"

#include <QPointer>

#include <memory>

class UserSession;

class APPStepOne : public std::enable_shared_from_this<APPStepOne> {
public:
    using CompleteBlock = std::function<void(const std::optional<UserModel> &user, const std::optional<CDNModel> &cdn,
                                             const QString &serverTime, const std::optional<NQAPIError> &error)>;

    // A run that fills the session given; once that session is gone the run ends without storing or calling back.
    static std::shared_ptr<APPStepOne> create(UserSession &session);

    void stepWithBlock(CompleteBlock block);

    void getServerTime();
    void getUserInfo();
    void getCDNInfo();

    // The CDN key text of the server unscrambled into `cdn_key` and `cdn_time`: Base64-decoded, cut into four
    // slices at the configured positions, joined again in the configured order, Base64-decoded again and split at
    // "||". None when the text does not have that form.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> unscrambleCDNKey(const QString &key);

private:
    explicit APPStepOne(UserSession &session);
    void finishWithError(const NQAPIError &error);

    QPointer<UserSession> m_session;
    CompleteBlock m_completeBlock;
    QString m_serverTime;
    std::optional<UserModel> m_userModel;
    std::optional<CDNModel> m_cdnModel;
};
