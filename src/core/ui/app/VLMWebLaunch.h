// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The web launch: a page of the product starts the client (or reaches the running one through the single-instance
// hand-over) with a live link, and the client opens the live:
// - with a user logged in, at once; a link naming another user first asks whether to switch to that account, and the
//   windows of a live still open under the old account close before the switch (an open console after asking);
// - with nobody logged in and the link naming the user whose session is stored, after refreshing that session;
// - otherwise after logging in with the link's one-time launch token (an open login window closes first).
// The new tokens are stored before the home window opens. The live opens only once the user is known (the console
// asks for the user's media signature at once): a session without a user loads it first, and the home window shows
// that user. A link without a launch token and expiry, or of any type but "live", changes nothing, so the start
// sequence still opens its usual window.

#include "core/api/NQAPIBaseRequestDataModel.h"
#include "core/login/VLMWebLaunchLink.h"

#include <QObject>

class AppWindows;
class UserSession;

class VLMWebLaunch : public QObject {
    Q_OBJECT
public:
    // `session`: the signed-in session it stores the tokens in (not owned).
    VLMWebLaunch(AppWindows &windows, UserSession &session, QObject *parent = nullptr);

    // Reads the link; when it will act, marks the launch (launchToLiveID) at once and acts once the stored tokens
    // have been read. The link carries a login token: it is never logged.
    void handleURLEvent(const QString &link);

    // Acts on a live link now (the stored tokens must have been read).
    void open(const VLMWebLaunchLink &link);
    void webLaunchLoginWithToken(const QString &launchToken, const QString &expire, const QString &liveId);

private:
    void refreshStoredSession(const QString &liveId);
    // What a session reply (refresh or launch-token login) does: store the tokens, open the home window and the live;
    // an error shows its text, then the login window.
    NQResponseBlock sessionReply(const QString &liveId, bool newUser);
    // Loads the user when none is known (a failure shows its text, then the login window), then opens the home
    // window and the live.
    void openWithUser(const QString &liveId);
    void openHomeAndLive(const QString &liveId);
    void failed(const QString &description);

    AppWindows &m_windows;
    UserSession &m_session;
};
