// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The system web view as the client's screens use it. Every page is hosted the same way:
// - the script bridge (the handler "JsBridge" and the answer function "VelmoraBridge.ResultCallBack") is given only
//   to the main frame of a page the trusted-site check accepts, at the start of each navigation and again when it
//   finishes; a message reaches bridgeMessage() only while the main frame still shows such a page;
// - no new window is ever opened: a link that asks for one (or a navigation inside a sub-frame) first clears the
//   target of every link of the page, so that the next click opens in the same view;
// - alert() is acknowledged without being shown; confirm() asks the user with a "取消"/"确定" sheet;
// - the file chooser starts in the user's home folder.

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

signals:
    // A message the page posted to "JsBridge", from the main frame of a trusted page.
    void bridgeMessage(const QString &text);

private:
    friend class WebBridgeEndpoint;
    friend class WebPageViewPage;
    void navigationStarts(const QUrl &url);
    void injectBridge();
    void receive(const QString &text);
    bool confirm(const QString &text);

    SiteCheck m_trusted;
    ConfirmHandler m_confirm;
    QWebChannel *m_channel = nullptr;
    WebBridgeEndpoint *m_endpoint = nullptr;
};
