// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A client signed in to the stand-in as one of its demo users without going through a login: a fresh access token,
// the user in the session, and the stand-in's CDN signing data.

#include "Standin.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"

namespace TestSupport {

// Signs the given session in; the test hands it to what it builds.
inline void signInAs(standin::Standin &standin, UserSession &session, const QString &userId,
                     const QString &nickname = QString())
{
    session.setAccesstoken(standin.issueTokens(userId).access);
    UserModel user;
    user.user_id = userId;
    user.nickname = nickname;
    session.setUsermodel(user);
    session.setCdnModel(CDNModel{standin.cdnUrl(), standin.cdnKey(), standin.cdnTime(), {}});
}

// Signs in the session the process-wide entry forwards to, for code that is not handed one.
inline void signInAs(standin::Standin &standin, const QString &userId, const QString &nickname = QString())
{
    signInAs(standin, PZSingleton::getInstance()->session(), userId, nickname);
}

} // namespace TestSupport
