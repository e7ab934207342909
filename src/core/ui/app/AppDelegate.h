// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Start-up, menus, the status-bar item, the update check, the device report and quitting. The windows it opens
// (login, home) and the ones it closes before quitting (live console, recording viewer) come from the
// application's window opener.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class AppWindows;
class UserSession;
class KeepDisplayAwake;
class QAction;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `session`: the signed-in session of the run (not owned).
    AppDelegate(AppWindows &windows, UserSession &session, QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void handleURLEvent(const QString &link);

    void customAppMenu();
    void testa(QAction *sender);
    void checkupdateForApple();
    void checkupdateForOrvane();
    void newAppTipsWithURL(const QUrl &url);
    // Orders every window of the application to the front, closed ones too; the login window stays where it is.
    void menuBarClcik();
    // The application is started again (or its launcher clicked) while it runs: the windows come to the front as
    // for the status item; when that leaves none on screen, the home window opens with a session, else the login
    // window.
    void applicationShouldHandleReopen();
    // Gives the window a menu bar with the main menu's items, so that they are reachable on a desktop without a
    // global menu bar or a tray.
    void addMainMenuTo(QWidget *window);
    // Asks to quit: with a live or a recording open it confirms and closes it first.
    void terminate();

    void launchLoginWindowController();
    void launchLiveListWindowController();
    void openInBrowser(const QUrl &url);

    [[nodiscard]] QSystemTrayIcon *barItem() const { return m_barItem; }
    [[nodiscard]] QMenuBar *mainMenu() const { return m_mainMenu; }
    [[nodiscard]] KeepDisplayAwake *displayAwake() const { return m_displayAwake; }
    [[nodiscard]] static QString localVersion();

signals:
    // Quitting is certain: pages and sheets that must close on quit close now.
    void exitVelmora();
    void updatePromptShown(const QUrl &url);
    void startChoiceMade(const QString &choice);

private:
    void chooseFirstWindow();
    void addStatusBarItem();
    void confirmQuit(QObject *window, const QString &text, void (AppWindows::*close)(std::function<void()>));
    void quitNow();
    void fillMenuBar(QMenuBar *bar) const;

    AppWindows &m_windows;
    UserSession &m_session;
    QSystemTrayIcon *m_barItem = nullptr;
    QMenuBar *m_mainMenu = nullptr;
    QList<QPointer<QMenuBar>> m_windowMenuBars;
    QMenu *m_trayMenu = nullptr;
    KeepDisplayAwake *m_displayAwake = nullptr;
    bool m_quitting = false;
};
