// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/AppRoot.h"

#include "app/WindowPlacement.h"

#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "catalog/home/VLMLogoutoutView.h"
#include "catalog/home/VLMliveListWindownController.h"
#include "console/VLMMainWindowController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "core/session/PZSingleton.h"
#include "core/ui/login/VLMLoginWindowController.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

void noteFirstWindow()
{
    static bool noted = false;
    if (!noted)
        qInfo("first window shown");
    noted = true;
}

void centre(QWidget *window)
{
    noteFirstWindow();
    WindowPlacement::centre(window);
}

using WindowPlacement::bringToFront;

} // namespace

AppRoot::AppRoot(QObject *parent)
    : QObject(parent)
    , m_delegate(*this)
    , m_launchUi([this]() -> QWidget * { return m_homeWindow; })
    , m_launcher(m_launchUi)
{
    PZSingleton *session = PZSingleton::getInstance();
    session->setAppWindows(this);
    session->setAlertPresenter(&m_alerts);
    session->setMediaPermissions(&m_permissions);
}

AppRoot::~AppRoot()
{
    delete m_loginWindow;
    delete m_homeWindow;
    PZSingleton *session = PZSingleton::getInstance();
    if (session->appWindows() == this)
        session->setAppWindows(nullptr);
    if (session->alertPresenter() == &m_alerts)
        session->setAlertPresenter(nullptr);
    if (&session->mediaPermissions() == &m_permissions)
        session->setMediaPermissions(nullptr);
}

void AppRoot::showLoginWindow()
{
    if (m_loginWindow) {
        bringToFront(m_loginWindow);
        return;
    }
    m_loginWindow = new VLMLoginWindowController;
    connect(m_loginWindow, &VLMLoginWindowController::loginFinished, this, &AppRoot::loginFinished);
    connect(m_loginWindow, &VLMLoginWindowController::quitRequested, &m_delegate, &AppDelegate::terminate);
    connect(m_loginWindow, &VLMLoginWindowController::websiteRequested, &m_delegate, &AppDelegate::openInBrowser);
    m_delegate.addMainMenuTo(m_loginWindow);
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
    if (m_homeWindow) {
        bringToFront(m_homeWindow);
        return;
    }
    m_homeWindow = new VLMliveListWindownController(this);
    m_delegate.addMainMenuTo(m_homeWindow);
    m_homeWindow->show();
    centre(m_homeWindow);
}

void AppRoot::showMyLivesWindow()
{
    VLMLiveListTwoWindowController::showShared();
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

void AppRoot::openWebLaunchLink(const QString &)
{
    qInfo("url scheme: a link arrived; the web launch is not part of this build");
}

void AppRoot::closeLiveConsole(std::function<void()> done)
{
    if (auto *window = qobject_cast<VLMMainWindowController *>(PZSingleton::getInstance()->mainWindowC())) {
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
    if (auto *viewer = qobject_cast<VLMLiveHistoryViewController *>(PZSingleton::getInstance()->liveHistoryVC())) {
        viewer->closeLiveWith(std::move(done));
        return;
    }
    if (done)
        done();
}

void AppRoot::openInBrowser(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

QWidget *AppRoot::companyPage(QWidget *)
{
    return nullptr;
}

void AppRoot::loadCompanyUrl(QWidget *)
{ }

QWidget *AppRoot::meetingDetailPage(QWidget *)
{
    return nullptr;
}

QWidget *AppRoot::accountPanel(QWidget *over, std::function<void()> onClose)
{
    auto *panel = new VLMLogoutoutView(over);
    panel->setClose(std::move(onClose));
    panel->setLogout([this] { logOut(); });
    return panel;
}
