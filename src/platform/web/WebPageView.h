// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The system web view as the client's screens use it. Every page is hosted the same way:
// - the script bridge (the handler "JsBridge" and the answer function "VelmoraBridge.ResultCallBack") is given only
//   to the main frame of a page the trusted-site check accepts, at the start of each navigation and again when it
//   finishes; a message reaches bridgeMessage() only while the main frame still shows such a page;
// - no new window is ever opened: a link that asks for one (or a navigation inside a sub-frame) first clears the
//   target of every link of the page, so that the next click opens in the same view;
// - alert() is acknowledged without being shown; confirm() asks the user with a "取消"/"确定" sheet, and prompt() with
//   the engine's own dialog, both only for a page (and frame) of the trusted site and one at a time; after
//   kMaxDialogsInRow dialogs, each asked within kDialogQuietPeriodMs of the last one's answer, every further dialog
//   of the view gets "cancel" at once until the user has had kDialogQuietPeriodMs without one (loading or
//   reloading a page does not start the count afresh); other pages get "cancel" without a dialog;
// - bridge messages are bounded in the page, before they cross to the client: a message longer than
//   kMaxMessageChars is dropped there, and so is every message beyond kBridgeBurst at once or kBridgePerSecond on
//   average; the client checks both again;
// - the file chooser starts in the user's home folder.
// The web engine itself is in the web module, loaded when the first view is made; without it the view says so in
// place of the page.

#include "platform/web/WebEngineModule.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class WebPageView : public QWidget, private webmodule::PageEvents {
    Q_OBJECT
public:
    // Whether a page address may have the bridge (the product's own web site).
    using SiteCheck = std::function<bool(const QUrl &url)>;
    // Answers a page's confirm(); the default shows the sheet on the view's window.
    using ConfirmHandler = std::function<bool(const QString &text)>;

    static constexpr qsizetype kMaxMessageChars = webmodule::BridgeLimits::kMaxMessageChars;
    static constexpr int kBridgeBurst = webmodule::BridgeLimits::kBridgeBurst;
    static constexpr int kBridgePerSecond = webmodule::BridgeLimits::kBridgePerSecond;
    static constexpr int kMaxDialogsInRow = webmodule::BridgeLimits::kMaxDialogsInRow;
    static constexpr int kDialogQuietPeriodMs = webmodule::BridgeLimits::kDialogQuietPeriodMs;

    explicit WebPageView(QWidget *parent = nullptr);
    ~WebPageView() override;

    // Whether the web module could be loaded; without it every call below does nothing and loads fail.
    [[nodiscard]] bool isAvailable() const { return m_page != nullptr; }

    // No page gets the bridge until a check is set.
    void setTrustedSite(SiteCheck check);
    [[nodiscard]] bool isTrusted(const QUrl &url) const;
    void setConfirmHandler(ConfirmHandler handler);

    void load(const QUrl &url);
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString title() const;

    // Evaluates the script in the page's own world; the result is ignored.
    void runPageScript(const QString &script);

    // Bridge messages that crossed from the page to the client so far (tests).
    [[nodiscard]] int messagesCrossed() const;

signals:
    // A message the page posted to "JsBridge", from the main frame of a trusted page.
    void bridgeMessage(const QString &text);
    void loadFinished(bool ok);

private:
    void pageBridgeMessage(const QString &text) override;
    void pageLoadFinished(bool ok) override;

    SiteCheck m_trusted;
    webmodule::PageView *m_page = nullptr;
};
