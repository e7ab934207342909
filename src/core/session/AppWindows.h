// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Opens the application's windows. Screens say what the user asked for; the application (its composition root) is
// the one place that knows every window and implements this. Reached through the session (PZSingleton::appWindows).

#include "core/models/VLMLiveListCellModel.h"

#include <QString>

#include <functional>

class QUrl;
class QWidget;

class AppWindows {
public:
    virtual ~AppWindows();

    virtual void showLoginWindow() = 0;
    // Builds the login window without showing it, so that it shows at once when it is asked for: the start builds it
    // while the stored sign-in is still being read. A login window built so and never shown goes when the home window
    // opens instead.
    virtual void prepareLoginWindow() { }
    virtual void showHomeWindow() = 0;
    // Closes the home window and the "我的直播" window, which show the user of a session that is being replaced
    // (a web link switched accounts); nothing when they are not open.
    virtual void closeHomeWindow() = 0;
    // "我的直播": the second window with the lives on air and the upcoming ones.
    virtual void showMyLivesWindow() = 0;
    // The login window while one is open, else none.
    [[nodiscard]] virtual QWidget *loginWindow() const = 0;

    // The launch operation: opens the live console (or the recording viewer) for a list entry or a typed live id.
    // `controller` is the screen the request came from.
    virtual void launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller) = 0;
    virtual void launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller) = 0;
    // A link of the URL scheme (the web launch). It carries a login token: it is never logged.
    virtual void openWebLaunchLink(const QString &link) = 0;

    // Close the open live console / recording viewer, then call `done`.
    virtual void closeLiveConsole(std::function<void()> done) = 0;
    virtual void closeRecordingViewer(std::function<void()> done) = 0;
    // Before the session's account changes: closes the windows of a live that run under it, an open console only
    // after the user confirms "您确定要退出直播?" (answered "取消": nothing closes and `then` never runs), the quiz
    // window and the recording viewer at once; `then` runs once they are gone.
    virtual void closeLiveWindows(std::function<void()> then) = 0;

    // Opens an address in the default browser.
    virtual void openInBrowser(const QUrl &url) = 0;
};
