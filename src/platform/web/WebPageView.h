// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The system web view as the client's screens use it. Every page is hosted the same way:
// - the script bridge (the handler "JsBridge" and the answer function "VelmoraBridge.ResultCallBack") is given only
//   to the main frame of a page the trusted-site check accepts, at the start of each navigation and again when it
//   finishes; a message reaches bridgeMessage() only while the main frame still shows such a page;
// - no new window is ever opened: a link that asks for one (or a navigation inside a sub-frame) first clears the
//   target of every link of the page, so that the next click opens in the same view;
// - alert() is acknowledged without being shown; confirm() asks the user with a "取消"/"确定" sheet, and prompt() with
//   the engine's own dialog, both only for a page (and frame) of the trusted site and one at a time; a page that asks
//   again and again (kMaxDialogsInRow dialogs, each asked within kDialogPauseMs of the last one's answer) gets
//   "cancel" at once for every further dialog until it navigates; other pages get "cancel" without a dialog;
// - bridge messages are bounded in the page, before they cross to the client: a message longer than
//   kMaxMessageChars is dropped there, and so is every message beyond kBridgeBurst at once or kBridgePerSecond on
//   average; the client checks both again;
// - the file chooser starts in the user's home folder.

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>

class QWebChannel;
class WebBridgeEndpoint;

class WebPageView : public QWebEngineView {
    Q_OBJECT
public:
    // Whether a page address may have the bridge (the product's own web site).
    using SiteCheck = std::function<bool(const QUrl &url)>;
    // Answers a page's confirm(); the default shows the sheet on the view's window.
    using ConfirmHandler = std::function<bool(const QString &text)>;

    // Longest bridge message taken; a longer one is dropped.
    static constexpr qsizetype kMaxMessageChars = 64 * 1024;
    // Bridge messages taken from a page: a burst of this many, then this many a second.
    static constexpr int kBridgeBurst = 50;
    static constexpr int kBridgePerSecond = 20;
    // Dialogs in a row after which a page gets no more until it navigates, and the pause that ends a row.
    static constexpr int kMaxDialogsInRow = 3;
    static constexpr int kDialogPauseMs = 10000;
    // The script that clears the target of every link of the page.
    static const QString kClearLinkTargetsScript;

    explicit WebPageView(QWidget *parent = nullptr);
    ~WebPageView() override;

    // No page gets the bridge until a check is set.
    void setTrustedSite(SiteCheck check);
    [[nodiscard]] bool isTrusted(const QUrl &url) const;
    void setConfirmHandler(ConfirmHandler handler);

    // Evaluates the script in the page's own world; the result is ignored.
    void runPageScript(const QString &script);

    // Bridge messages that crossed from the page to the client so far (tests).
    [[nodiscard]] int messagesCrossed() const { return m_crossed; }

signals:
    // A message the page posted to "JsBridge", from the main frame of a trusted page.
    void bridgeMessage(const QString &text);

private:
    friend class WebBridgeEndpoint;
    friend class WebPageViewPage;
    void navigationStarts(const QUrl &url);
    void injectBridge();
    void receive(const QString &text);
    bool confirm(const QUrl &origin, const QString &text);
    // Whether a page dialog may be shown now; counts it when it may. dialogClosed() when it has been answered.
    bool dialogAllowed(const QUrl &origin);
    void dialogClosed();

    SiteCheck m_trusted;
    ConfirmHandler m_confirm;
    QWebChannel *m_channel = nullptr;
    WebBridgeEndpoint *m_endpoint = nullptr;
    QElapsedTimer m_clock;
    int m_crossed = 0;
    double m_bridgeTokens = kBridgeBurst;
    qint64 m_bridgeTokensAt = 0;
    bool m_dialogOpen = false;
    int m_dialogsInRow = 0;
    qint64 m_lastDialogClosedAt = -1;
    bool m_dialogsRefused = false;
};
