// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The shared dispatcher of the script bridge: pages of the product's web site post "jsbridge:" messages (see
// VLMJSMessage); the dispatcher runs the command on behalf of the page's screen (the controller) and answers the
// page that asked, with that message's callback id, or nobody when that page has gone. Main thread only.

#include "platform/web/WebPageView.h"
#include <QObject>

#include <QPointer>

class AppWindows;
class CatalogSheets;
class QJsonObject;
class QWidget;
class UserSession;

class VLMJSManager : public QObject {
    Q_OBJECT
public:
    static VLMJSManager *shareManager();

    // The catalog sheets the company page's commands open (not owned; none: those commands only log).
    void setCatalogSheets(CatalogSheets *sheets) { m_catalogSheets = sheets; }
    [[nodiscard]] CatalogSheets *catalogSheets() const { return m_catalogSheets; }
    // The signed-in session whose access token the own site's pages get (not owned; none: the pages get no token).
    void setSession(UserSession *session) { m_session = session; }
    [[nodiscard]] UserSession *session() const { return m_session; }
    // The window opener the pages' lives open through (not owned; none: those commands only log).
    void setWindows(AppWindows *windows) { m_windows = windows; }
    [[nodiscard]] AppWindows *windows() const { return m_windows; }

    // Runs a page's message: false for a bridge message, true for any other text (left alone).
    bool solveJSActivityWithControl(QWidget *controller, WebPageView *webView, const QString &text);
    // Evaluates the script in the page that sent the latest message, when it is still there.
    void executeJSFunction(const QString &script);

    // The page of the latest message, and its callback id.
    [[nodiscard]] QWidget *baseViewController() const { return m_baseViewController; }
    [[nodiscard]] WebPageView *baseWebView() const { return m_baseWebView; }
    [[nodiscard]] int callbackId() const { return m_callbackId; }

    // The "webview" activity: a web sheet with `data.header.title` on `data.path`.
    void pushToWebViewWith(const QJsonObject &parameters);
    // The "datetime" activity: the date picker; the picked text goes back to the page that asked.
    void openSelectDateController();
    // The "createlivemeeting" activity.
    void pushToCreateLiveWithJsonStr(const QString &jsonStr);
    // The user's created lives as a sheet over the page's screen.
    void pushToMyCreateLive();

    // The delay between a created live and the sheet of the created lives.
    static constexpr int kMyCreatedLivesDelayMs = 1000;

signals:
    // The application quits: the web sheets and the other sheets that close on quit (the file library) close.
    void exitVelmora();

private:
    VLMJSManager() = default;
    void answer(int callbackId, const QString &value);
    void notYetOpen(const char *what);
    void openActivity(const QJsonObject &parameters, const QString &wrapped);
    void dismissController();
    void openWebSheet(const QString &title, const QUrl &address);

    QPointer<QWidget> m_baseViewController;
    QPointer<WebPageView> m_baseWebView;
    int m_callbackId = 0;
    [[nodiscard]] QString accessToken() const;

    CatalogSheets *m_catalogSheets = nullptr;
    UserSession *m_session = nullptr;
    AppWindows *m_windows = nullptr;
};
