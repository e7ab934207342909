// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the web module (libvelmora-web.so, on Qt WebEngine) offers the client, and what it tells the client back.
// Only plain C++ interfaces and Qt's own types cross between the client and the module.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace webmodule {

// Told by a page view; implemented by the client's side.
class PageEvents {
public:
    virtual void pageBridgeMessage(const QString &text) = 0;
    virtual void pageLoadFinished(bool ok) = 0;

protected:
    ~PageEvents() = default;
};

// One page view made by the module: a widget inside the client's view, deleted with it.
class PageView {
public:
    virtual ~PageView() = default;
    [[nodiscard]] virtual QWidget *widget() = 0;
    virtual void setTrustedSite(std::function<bool(const QUrl &url)> check) = 0;
    virtual void setConfirmHandler(std::function<bool(const QString &text)> handler) = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    [[nodiscard]] virtual QUrl url() const = 0;
    [[nodiscard]] virtual QString title() const = 0;
    virtual void runPageScript(const QString &script) = 0;
    [[nodiscard]] virtual int messagesCrossed() const = 0;
};

// Limits of the script bridge, the same on both sides.
struct BridgeLimits {
    static constexpr qsizetype kMaxMessageChars = 64 * 1024;
    static constexpr int kBridgeBurst = 50;
    static constexpr int kBridgePerSecond = 20;
    // Page dialogs (confirm(), prompt()) one view shows in a row before it answers "cancel" without showing any.
    static constexpr int kMaxDialogsInRow = 3;
    // The quiet period that ends a row: this long after the last dialog was answered without another one shown,
    // the page may ask again. Loading or reloading a page does not end a row, so a page that asks and reloads
    // itself cannot put up dialogs without end.
    static constexpr int kDialogQuietPeriodMs = 10000;
};

class Module {
public:
    virtual ~Module() = default;
    // A page view as a child of `parent`, telling `events` what happens in it.
    [[nodiscard]] virtual PageView *createPage(QWidget *parent, PageEvents *events) = 0;
};

} // namespace webmodule

#define VelmoraWebModule_iid "org.velmora.platform.WebModule/1"
Q_DECLARE_INTERFACE(webmodule::Module, VelmoraWebModule_iid)
