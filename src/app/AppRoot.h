// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The composition root: the one place that knows every window of the client. It opens them (login, home, "我的直播",
// and, through the launch operation, the console, quiz and recording viewer), gives the session its services
// (window opener, alert sheets, media permissions) and wires what the screens ask for to the application delegate.

#include "app/AppCatalogSheets.h"
#include "app/AppLaunchUi.h"
#include "catalog/home/VLMHomePages.h"
#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "catalog/home/VLMliveListWindownController.h"
#include "console/launch/LiveLauncher.h"
#include "core/session/AppWindows.h"
#include "core/ui/Sheet.h"
#include "core/ui/app/AppDelegate.h"
#include "core/ui/app/VLMWebLaunch.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "platform/MediaPermissions.h"

#include <QObject>
#include <QPointer>

class PZSingleton;
class UserSession;

class AppRoot : public QObject, public AppWindows, public VLMHomePages {
    Q_OBJECT
public:
    // Runs the client for the signed-in session given (not owned), which it puts in place for the screens that are
    // not handed it, together with the services; the destructor takes them away again.
    explicit AppRoot(UserSession &session, QObject *parent = nullptr);
    // The same for the session already in place.
    explicit AppRoot(QObject *parent = nullptr);
    ~AppRoot() override;

    [[nodiscard]] AppDelegate &delegate() { return m_delegate; }
    [[nodiscard]] VLMLoginWindowController *loginWindowController() const { return m_loginWindow; }
    [[nodiscard]] VLMliveListWindownController *homeWindow() const { return m_homeWindow; }
    // "我的直播" while it is open.
    [[nodiscard]] VLMLiveListTwoWindowController *myLivesWindow() const { return m_myLivesWindow; }
    [[nodiscard]] LiveLauncher &launcher() { return m_launcher; }
    // The catalog sheets the company page's bridge commands open.
    [[nodiscard]] AppCatalogSheets &catalogSheets() { return m_catalogSheets; }
    [[nodiscard]] VLMWebLaunch &webLaunch() { return m_webLaunch; }

    // ---- AppWindows ----
    void showLoginWindow() override;
    void prepareLoginWindow() override;
    void showHomeWindow() override;
    void closeHomeWindow() override;
    void showMyLivesWindow() override;
    [[nodiscard]] QWidget *loginWindow() const override;
    void launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller) override;
    void launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller) override;
    void openWebLaunchLink(const QString &link) override;
    void closeLiveConsole(std::function<void()> done) override;
    void closeRecordingViewer(std::function<void()> done) override;
    void closeLiveWindows(std::function<void()> then) override;
    void openInBrowser(const QUrl &url) override;

    // Logs out: closes an open live (after asking), the quiz window and the recording viewer, forgets the tokens,
    // the user and the session, and brings back the login window in place of the live lists.
    void logOut();
    // How long the log-out waits at most for the closed windows of a live to go.
    static constexpr int kLogoutWindowWaitMs = 3000;

    // ---- VLMHomePages ----
    [[nodiscard]] QWidget *companyPage(QWidget *parent) override;
    void loadCompanyUrl(QWidget *companyPage) override;
    [[nodiscard]] QWidget *meetingDetailPage(QWidget *parent) override;
    [[nodiscard]] QWidget *accountPanel(QWidget *over, std::function<void()> onClose) override;

private:
    void loginFinished();
    // Once no live console is open any more (`closing`: windows still on their way out): closes the quiz window and
    // the recording viewer and runs `then` once they are all gone.
    void closeOtherLiveWindows(QList<QPointer<QObject>> closing, std::function<void()> then);
    // The last step of the log-out, once the windows of a live are gone.
    void forgetSession();
    void closeMyLivesWindow();

    UserSession &m_session;
    // The process-wide entry it puts the session and the services in place in, and whose windows of the open live
    // it closes.
    PZSingleton &m_entry;
    SheetAlertPresenter m_alerts;
    SystemMediaPermissions m_permissions;
    AppDelegate m_delegate;
    AppCatalogSheets m_catalogSheets{m_delegate, m_session, *this};
    QPointer<VLMLoginWindowController> m_loginWindow;
    // The login window was built ahead and has not been shown yet.
    bool m_loginWindowUnshown = false;
    QPointer<VLMliveListWindownController> m_homeWindow;
    QPointer<VLMLiveListTwoWindowController> m_myLivesWindow;
    // Pays the gifts of the live consoles; made before them and outliving them, so a payment answered after its
    // console has closed is still settled and told.
    VLMGiftPayments m_giftPayments{m_session};
    // The launch operation; a launch without a calling screen (a web link) uses the home window.
    AppLaunchUi m_launchUi;
    LiveLauncher m_launcher;
    VLMWebLaunch m_webLaunch;
};
