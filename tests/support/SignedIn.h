// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A client signed in to the stand-in as one of its demo users without going through a login: a fresh access token,
// the user in the session, and the stand-in's CDN signing data.

#include "Standin.h"
#include "core/session/PZSingleton.h"

namespace TestSupport {

inline void signInAs(standin::Standin &standin, const QString &userId, const QString &nickname = QString())
{
    PZSingleton *session = PZSingleton::getInstance();
    session->setAccesstoken(standin.issueTokens(userId).access);
    UserModel user;
    user.user_id = userId;
    user.nickname = nickname;
    session->setUsermodel(user);
    session->setCdnModel(CDNModel{standin.cdnUrl(), standin.cdnKey(), standin.cdnTime(), {}});
}

} // namespace TestSupport
