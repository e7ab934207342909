// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/app/AppDelegate.h"

#include "core/app/VLMAppUpdateDataEngine.h"
#include "core/login/VLMDeviceInfoDataEngine.h"
#include "core/login/VLMRefreshtokenDataEngine.h"
#include "core/session/AppWindows.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "core/ui/ImageCatalogue.h"
#include "core/ui/Sheet.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "platform/CredentialStore.h"
#include "platform/app/KeepDisplayAwake.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

namespace {

constexpr int kQuitWaitForStoreMs = 3000;
// How long the update check and the device report wait for the stored tokens before they go out without them.
constexpr int kReportsWaitForStoreMs = 5000;

} // namespace

AppDelegate::AppDelegate(AppWindows &windows, UserSession &session, QObject *parent)
    : QObject(parent), m_windows(windows), m_session(session)
{ }

AppDelegate::~AppDelegate()
{
    delete m_mainMenu;
    delete m_trayMenu;
}

QString AppDelegate::localVersion()
{
    return QCoreApplication::applicationVersion();
}

void AppDelegate::applicationWillFinishLaunching()
{
    // Quitting goes through the confirmation; closing the last window does not end the application.
    qApp->setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ImageCatalogue::icon(QStringLiteral("barImage")));
}

void AppDelegate::handleURLEvent(const QString &link)
{
    // The link carries a login token: it is passed on, never logged.
    m_windows.openWebLaunchLink(link);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The stored tokens are read before the first window is chosen, and before the update check and the device
    // report go out, which carry the access token. Those two wait only so long for a store that does not answer.
    QPointer<AppDelegate> self(this);
    auto reportsSent = std::make_shared<bool>(false);
    auto sendReports = [self, reportsSent] {
        if (!self || *reportsSent)
            return;
        *reportsSent = true;
        self->checkupdateForApple();
        VLMDeviceInfoDataEngine::reportDeviceInfo(self);
    };
    m_session.loadStoredTokens([self, sendReports] {
        if (!self)
            return;
        self->chooseFirstWindow();
        sendReports();
    });
    QTimer::singleShot(kReportsWaitForStoreMs, this, sendReports);
    customAppMenu();
    // The login window is built while the store is read (on a thread of its own): without a stored sign-in it then
    // shows as soon as the answer is there.
    if (m_session.launchToLiveID().isEmpty())
        m_windows.prepareLoginWindow();
    // The status item and the display's wake lock both talk to the session bus first: they wait for the event loop,
    // where they fill the time the store takes to answer.
    QTimer::singleShot(0, this, [this] {
        addStatusBarItem();
        if (!m_displayAwake) {
            m_displayAwake = new KeepDisplayAwake(this);
            m_displayAwake->hold(QStringLiteral("Velmora"), QStringLiteral("Describe Activity Type"));
        }
    });
}

void AppDelegate::chooseFirstWindow()
{
    UserSession *session = &m_session;
    if (!session->launchToLiveID().isEmpty()) {
        emit startChoiceMade(QStringLiteral("web-launch"));
        return;
    }
    if (session->getAccesstoken().isEmpty()) {
        emit startChoiceMade(QStringLiteral("login"));
        launchLoginWindowController();
        return;
    }
    QPointer<AppDelegate> self(this);
    VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(
        session->getRefreshtoken(), this, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            // On success both tokens of the reply replace the stored pair; a reply without an access token counts as
            // a failure, so that the list window never opens without a session.
            const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
            const QString access = data.value(QStringLiteral("user_access_token")).toString();
            const bool ok = !error && !access.isEmpty();
            if (ok) {
                self->m_session.setAccesstoken(access);
                self->m_session.setRefreshtoken(data.value(QStringLiteral("user_refresh_token")).toString());
            }
            emit self->startChoiceMade(ok ? QStringLiteral("list") : QStringLiteral("login"));
            if (ok)
                self->launchLiveListWindowController();
            else
                self->launchLoginWindowController();
        });
}

void AppDelegate::customAppMenu()
{
    // Every item is replaced; the menu bars already given to windows show the new items.
    if (!m_mainMenu)
        m_mainMenu = new QMenuBar(nullptr);
    m_mainMenu->clear();
    qDeleteAll(m_mainMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    QMenu *app = m_mainMenu->addMenu(QStringLiteral("Velmora"));
    QAction *version = app->addAction(QStringLiteral("版本：%1").arg(localVersion()));
    version->setData(QStringLiteral("version"));
    QAction *exit = app->addAction(QStringLiteral("退出Velmora"));
    exit->setData(QStringLiteral("exit"));
    // Spelled out: some platform themes have no standard quit key.
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu *help = m_mainMenu->addMenu(QStringLiteral("帮助"));
    QAction *about = help->addAction(QStringLiteral("关于"));
    about->setData(QStringLiteral("help"));
    for (QAction *action : {version, exit, about})
        connect(action, &QAction::triggered, this, [this, action] { testa(action); });
    for (const QPointer<QMenuBar> &bar : std::as_const(m_windowMenuBars)) {
        if (bar)
            fillMenuBar(bar);
    }
}

void AppDelegate::addMainMenuTo(QWidget *window)
{
    if (!m_mainMenu)
        customAppMenu();
    auto *bar = new QMenuBar(window);
    if (window->layout())
        window->layout()->setMenuBar(bar);
    fillMenuBar(bar);
    m_windowMenuBars.removeAll(nullptr);
    m_windowMenuBars.append(bar);
}

void AppDelegate::fillMenuBar(QMenuBar *bar) const
{
    // The same menus in every bar: their actions, and so the quit shortcut, work from each window.
    bar->clear();
    bar->addActions(m_mainMenu->actions());
}

void AppDelegate::testa(QAction *sender)
{
    const QString key = sender->data().toString();
    if (key == QLatin1String("version"))
        return;
    if (key == QLatin1String("exit")) {
        qInfo("退出");
        terminate();
        return;
    }
    if (key == QLatin1String("help"))
        openInBrowser(QUrl(AppSettings::value(AppSettings::kWebSite)));
}

void AppDelegate::checkupdateForApple()
{
    const QString local = localVersion();
    QPointer<AppDelegate> self(this);
    VLMAppUpdateDataEngine::forAppStoreControl(
        this, [self, local](const QJsonObject &reply, const std::optional<NQAPIError> &) {
            // The store's reply has no "code", so it always arrives as an error; its body is read all the same.
            if (!self)
                return;
            const auto decision = VLMAppUpdateDataEngine::decideStoreReply(reply, local);
            if (decision.askOwnEndpoint)
                self->checkupdateForOrvane();
            else if (decision.prompt)
                self->newAppTipsWithURL(*decision.prompt);
        });
}

void AppDelegate::checkupdateForOrvane()
{
    const QString local = localVersion();
    QPointer<AppDelegate> self(this);
    VLMAppUpdateDataEngine::control(this, [self, local](const QJsonObject &reply, const std::optional<NQAPIError> &) {
        if (!self)
            return;
        if (const auto url = VLMAppUpdateDataEngine::decideOwnReply(reply, local))
            self->newAppTipsWithURL(*url);
    });
}

void AppDelegate::newAppTipsWithURL(const QUrl &url)
{
    AlertSheet sheet;
    sheet.title = QStringLiteral("提示");
    sheet.message = QStringLiteral("提示");
    sheet.informative = QStringLiteral("有新版本可以下载了，快下载试试吧");
    sheet.buttons = {QStringLiteral("立即更新"), QStringLiteral("暂不更新")};
    sheet.cancelButton = 1;
    QPointer<AppDelegate> self(this);
    Sheet::present(sheet, QApplication::activeWindow(), [self, url](int button) {
        if (self && button == 0)
            self->openInBrowser(url);
    });
    emit updatePromptShown(url);
}

void AppDelegate::addStatusBarItem()
{
    if (m_barItem || !QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_barItem)
            qInfo("status item: the desktop has no tray");
        return;
    }
    m_barItem = new QSystemTrayIcon(ImageCatalogue::icon(QStringLiteral("barImage")), this);
    m_trayMenu = new QMenu;
    for (QMenu *menu : m_mainMenu->findChildren<QMenu *>())
        m_trayMenu->addActions(menu->actions());
    m_barItem->setContextMenu(m_trayMenu);
    connect(m_barItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            menuBarClcik();
    });
    m_barItem->show();
}

void AppDelegate::menuBarClcik()
{
    // Every window of the application comes to the front, also one the user has closed (it is only hidden), except
    // the login window, which stays where it is. Menus, sheets and other secondary windows are not windows of their
    // own here, nor is a window that was never shown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() != Qt::Window || window->parentWidget() || qobject_cast<QMenuBar *>(window)
            || qobject_cast<VLMLoginWindowController *>(window)
            || !window->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void AppDelegate::applicationShouldHandleReopen()
{
    menuBarClcik();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window && !qobject_cast<QMenuBar *>(window))
            return;
    }
    if (m_session.getAccesstoken().isEmpty())
        launchLoginWindowController();
    else
        launchLiveListWindowController();
}

void AppDelegate::terminate()
{
    if (m_quitting)
        return;
    PZSingleton *session = PZSingleton::getInstance();
    if (session->mainVideoViewVC()) {
        confirmQuit(session->mainWindowC(), QStringLiteral("您确定要退出直播?"), &AppWindows::closeLiveConsole);
        return;
    }
    if (session->liveHistoryVC()) {
        confirmQuit(session->liveHistoryWindowVC(), QStringLiteral("您确定要退出录播?"),
                    &AppWindows::closeRecordingViewer);
        return;
    }
    quitNow();
}

void AppDelegate::confirmQuit(QObject *window, const QString &text, void (AppWindows::*close)(std::function<void()>))
{
    QPointer<AppDelegate> self(this);
    Sheet::confirm(qobject_cast<QWidget *>(window), QStringLiteral("提示"), text, [self, close] {
        if (!self)
            return;
        (self->m_windows.*close)([self] {
            if (self)
                self->terminate();
        });
    });
}

void AppDelegate::quitNow()
{
    // Only now is quitting certain; a cancelled quit must not have closed any sheet.
    m_quitting = true;
    emit exitVelmora();
    // The loop is ended with exit(), not quit(): quit() first asks every window to close, and the login window
    // answers that with its own quit question instead of closing.
    const auto end = [] { QCoreApplication::exit(0); };
    // A token written just before (a login, a refresh) is still on its way to the credential store: let it land
    // first, within a bound, so the next start finds the session.
    CredentialStore &store = m_session.credentialStore();
    if (!store.hasPendingJobs()) {
        end();
        return;
    }
    connect(&store, &CredentialStore::pendingJobsFinished, qApp, end, Qt::QueuedConnection);
    QTimer::singleShot(kQuitWaitForStoreMs, qApp, end);
}

void AppDelegate::launchLoginWindowController()
{
    m_windows.showLoginWindow();
}

void AppDelegate::launchLiveListWindowController()
{
    m_windows.showHomeWindow();
}

void AppDelegate::openInBrowser(const QUrl &url)
{
    m_windows.openInBrowser(url);
}
