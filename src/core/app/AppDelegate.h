// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Start-up, menus, the status-bar item, the update check, the device report and quitting. It owns the login
// window and the home window, which the logins, the web launch and the log-out open and close through it. Pages
// of higher layers (the home window, closing an open live or recording) are installed at start-up.

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class KeepDisplayAwake;
class QAction;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;
#include "login/VLMLoginWindowController.h"

class AppDelegate : public QObject {
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget *()>;
    using Closer = std::function<void(std::function<void()> done)>;

    // The delegate of the process; the last one made.
    static AppDelegate *shared();

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void setLiveListWindowFactory(WindowFactory factory) { m_liveListFactory = std::move(factory); }
    // Closes the open console / recording viewer and then calls `done`.
    void setConsoleCloser(Closer closer) { m_consoleCloser = std::move(closer); }
    void setRecordingCloser(Closer closer) { m_recordingCloser = std::move(closer); }
    // Where links of the URL scheme go (the web launch).
    void setUrlHandler(std::function<void(const QString &link)> handler) { m_urlHandler = std::move(handler); }
    // Opens addresses in the default browser (replaceable for tests).
    void setBrowserOpener(std::function<void(const QUrl &)> opener) { m_browserOpener = std::move(opener); }

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void handleURLEvent(const QString &link);

    void customAppMenu();
    void testa(QAction *sender);
    void checkupdateForApple();
    void checkupdateForOrvane();
    void newAppTipsWithURL(const QUrl &url);
    void menuBarClcik();
    void applicationShouldHandleReopen() { menuBarClcik(); }
    // Asks to quit: with a live or a recording open it confirms and closes it first.
    void terminate();

    void launchLoginWindowController();
    void launchLiveListWindowController();
    void openInBrowser(const QUrl &url);

    [[nodiscard]] QWidget *livelistWindowC() const { return m_livelistWindowC; }
    void setLivelistWindowC(QWidget *window);
    [[nodiscard]] VLMLoginWindowController *loginWindowVC() const { return m_loginWindowVC; }
    void dropLoginWindow();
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
    void confirmQuit(QWidget *window, const QString &text, const Closer &closer);
    void quitNow();

    QPointer<VLMLoginWindowController> m_loginWindowVC;
    QPointer<QWidget> m_livelistWindowC;
    QSystemTrayIcon *m_barItem = nullptr;
    QMenuBar *m_mainMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    KeepDisplayAwake *m_displayAwake = nullptr;
    WindowFactory m_liveListFactory;
    Closer m_consoleCloser;
    Closer m_recordingCloser;
    std::function<void(const QString &)> m_urlHandler;
    std::function<void(const QUrl &)> m_browserOpener;
    bool m_quitting = false;
};
