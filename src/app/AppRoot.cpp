// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/AppRoot.h"

#include "app/ConsolePanels.h"

#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "catalog/home/VLMLogoutoutView.h"
#include "catalog/home/VLMliveListWindownController.h"
#include "console/VLMMainWindowController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "core/api/NQAPIClient.h"
#include "core/session/PZSingleton.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/login/VLMCustomViewController.h"
#include "core/ui/login/VLMLoginUserNameViewController.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "core/web/VLMCompanyViewController.h"
#include "core/web/VLMCustomMeetViewController.h"
#include "core/web/VLMJSManager.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLayout>
#include <QUrl>
#include <QWindow>

namespace {

// Says "first window shown" once the first window's first frame is drawn (the start-up measurement waits for it):
// the window paints while its first expose is handled, and the queued note runs after that.
class FirstFrameNote : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    qInfo("first window shown");
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void noteFirstWindow(QWidget *window)
{
    static bool noted = false;
    if (noted || !window->windowHandle())
        return;
    noted = true;
    window->windowHandle()->installEventFilter(new FirstFrameNote);
}

void centre(QWidget *window)
{
    noteFirstWindow(window);
    WindowPlacement::centre(window);
}

using WindowPlacement::bringToFront;

} // namespace

AppRoot::AppRoot(QObject *parent) : AppRoot(PZSingleton::getInstance()->session(), parent)
{ }

AppRoot::AppRoot(UserSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_entry(*PZSingleton::getInstance()), m_delegate(*this, session),
      m_launchUi(
          session, [this]() -> QWidget * { return m_homeWindow; },
          ConsolePanels::make(session, m_giftPayments, [this] { return m_delegate.barItem(); })),
      m_launcher(m_launchUi), m_webLaunch(*this, session)
{
    m_entry.setSession(&m_session);
    m_entry.setAppWindows(this);
    m_entry.setAlertPresenter(&m_alerts);
    m_entry.setMediaPermissions(&m_permissions);
    // The API calls carry the session's token.
    NQAPIClient::sharedInstance()->setSession(&m_session);
    // Web sheets and the file library close once quitting is certain.
    VLMJSManager *bridge = VLMJSManager::shareManager();
    connect(&m_delegate, &AppDelegate::exitVelmora, bridge, &VLMJSManager::exitVelmora);
    // The company page's buttons open the catalog sheets and the lives; its pages get the session's token.
    bridge->setCatalogSheets(&m_catalogSheets);
    bridge->setSession(&m_session);
    bridge->setWindows(this);
}

AppRoot::~AppRoot()
{
    delete m_loginWindow;
    delete m_homeWindow;
    delete m_myLivesWindow;
    VLMJSManager *bridge = VLMJSManager::shareManager();
    if (bridge->catalogSheets() == &m_catalogSheets)
        bridge->setCatalogSheets(nullptr);
    if (bridge->session() == &m_session)
        bridge->setSession(nullptr);
    if (bridge->windows() == this)
        bridge->setWindows(nullptr);
    if (&NQAPIClient::sharedInstance()->session() == &m_session)
        NQAPIClient::sharedInstance()->setSession(nullptr);
    if (m_entry.appWindows() == this)
        m_entry.setAppWindows(nullptr);
    if (m_entry.alertPresenter() == &m_alerts)
        m_entry.setAlertPresenter(nullptr);
    if (&m_entry.mediaPermissions() == &m_permissions)
        m_entry.setMediaPermissions(nullptr);
    if (&m_entry.session() == &m_session)
        m_entry.setSession(nullptr);
}

void AppRoot::prepareLoginWindow()
{
    if (m_loginWindow)
        return;
    auto *userNameTab = new VLMLoginUserNameViewController(m_session);
    auto *meetingNumberTab = new VLMCustomViewController(m_session);
    m_loginWindow = new VLMLoginWindowController(m_session, userNameTab, meetingNumberTab);
    connect(userNameTab, &VLMLoginUserNameViewController::loginFinished, this, &AppRoot::loginFinished);
    connect(userNameTab, &VLMLoginUserNameViewController::quitRequested, &m_delegate, &AppDelegate::terminate);
    connect(meetingNumberTab, &VLMCustomViewController::loginFinished, this, &AppRoot::loginFinished);
    connect(meetingNumberTab, &VLMCustomViewController::quitRequested, &m_delegate, &AppDelegate::terminate);
    connect(m_loginWindow, &VLMLoginWindowController::loginFinished, this, &AppRoot::loginFinished);
    connect(m_loginWindow, &VLMLoginWindowController::quitRequested, &m_delegate, &AppDelegate::terminate);
    connect(m_loginWindow, &VLMLoginWindowController::websiteRequested, &m_delegate, &AppDelegate::openInBrowser);
    m_delegate.addMainMenuTo(m_loginWindow);
    // Its layout (and with it the fonts of its texts) and its native window are made now; showing it then only maps
    // and draws it.
    m_loginWindow->ensurePolished();
    if (QLayout *layout = m_loginWindow->layout())
        layout->activate();
    (void)m_loginWindow->winId();
    m_loginWindowUnshown = true;
}

void AppRoot::showLoginWindow()
{
    if (m_loginWindow && !m_loginWindowUnshown) {
        bringToFront(m_loginWindow);
        return;
    }
    prepareLoginWindow();
    m_loginWindowUnshown = false;
    m_loginWindow->show();
    centre(m_loginWindow);
}

void AppRoot::loginFinished()
{
    showHomeWindow();
    if (m_loginWindow)
        m_loginWindow->closeFromProgram();
}

void AppRoot::showHomeWindow()
{
    if (m_loginWindow && m_loginWindowUnshown) {
        delete m_loginWindow;
        m_loginWindowUnshown = false;
    }
    if (m_homeWindow) {
        bringToFront(m_homeWindow);
        return;
    }
    m_homeWindow = new VLMliveListWindownController(m_session, *this, this);
    m_delegate.addMainMenuTo(m_homeWindow);
    m_homeWindow->show();
    centre(m_homeWindow);
}

void AppRoot::showMyLivesWindow()
{
    m_myLivesWindow = VLMLiveListTwoWindowController::showShared(m_myLivesWindow, m_session, *this);
}

QWidget *AppRoot::loginWindow() const
{
    return m_loginWindow;
}

void AppRoot::launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller)
{
    m_launcher.launchLiveWithLive(entry, controller);
}

void AppRoot::launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller)
{
    m_launcher.launchLiveWithID(liveId, title, controller);
}

void AppRoot::openWebLaunchLink(const QString &link)
{
    m_webLaunch.handleURLEvent(link);
}

void AppRoot::closeLiveConsole(std::function<void()> done)
{
    // The console window this root opened, while the session still counts it as the open console.
    VLMMainWindowController *window = m_launchUi.consoleWindow();
    if (window && m_entry.mainWindowC() == window) {
        window->contentViewController()->closeLiveWith([done = std::move(done)](bool) {
            if (done)
                done();
        });
        return;
    }
    if (done)
        done();
}

void AppRoot::closeRecordingViewer(std::function<void()> done)
{
    VLMLiveHistoryWindowController *window = m_launchUi.recordingWindow();
    if (window && m_entry.liveHistoryVC() == window->contentViewController()) {
        window->contentViewController()->closeLiveWith(std::move(done));
        return;
    }
    if (done)
        done();
}

void AppRoot::openInBrowser(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

QWidget *AppRoot::companyPage(QWidget *parent)
{
    return new VLMCompanyViewController(m_session, *this, parent);
}

void AppRoot::loadCompanyUrl(QWidget *companyPage)
{
    if (auto *page = qobject_cast<VLMCompanyViewController *>(companyPage))
        page->loadCompanyUrl();
}

QWidget *AppRoot::meetingDetailPage(QWidget *parent)
{
    return new VLMCustomMeetViewController(m_session, *this, parent);
}

QWidget *AppRoot::accountPanel(QWidget *over, std::function<void()> onClose)
{
    auto *panel = new VLMLogoutoutView(m_session, over);
    panel->setClose(std::move(onClose));
    panel->setLogout([this] { logOut(); });
    return panel;
}
