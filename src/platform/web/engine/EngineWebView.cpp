// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/web/WebEngineModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>

namespace {

using Limits = webmodule::BridgeLimits;
constexpr auto kHostWorld = QWebEngineScript::ApplicationWorld;

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The web channel's client library and the host half of the bridge, for the client's own world, with the bridge's
// limits filled in.
const QString &hostScript()
{
    static const QString script =
        readText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n')
        + readText(QStringLiteral(":/platform/web/bridge-host.js"))
              .replace(QLatin1String("__MAX_CHARS__"), QString::number(Limits::kMaxMessageChars))
              .replace(QLatin1String("__BURST__"), QString::number(Limits::kBridgeBurst))
              .replace(QLatin1String("__PER_SECOND__"), QString::number(Limits::kBridgePerSecond));
    return script;
}

const QString &pageScript()
{
    static const QString script = readText(QStringLiteral(":/platform/web/bridge-page.js"));
    return script;
}

QWebEngineScript bridgeScript(const QString &name, const QString &source, quint32 world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

const QString kHostScriptName = QStringLiteral("velmora-bridge-host");
const QString kPageScriptName = QStringLiteral("velmora-bridge-page");

} // namespace

class WebBridgeEndpoint;

// The web engine's view of one page, with the bridge and the page's dialogs held to the rules the client's view
// describes.
class EngineWebView : public QWebEngineView, public webmodule::PageView {
    Q_OBJECT
public:
    // The script that clears the target of every link of the page.
    static const QString kClearLinkTargetsScript;

    EngineWebView(QWidget *parent, webmodule::PageEvents *events);
    ~EngineWebView() override;

    QWidget *widget() override { return this; }
    void setTrustedSite(std::function<bool(const QUrl &url)> check) override;
    void setConfirmHandler(std::function<bool(const QString &text)> handler) override;
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { QWebEngineView::setHtml(html, baseUrl); }
    [[nodiscard]] QUrl url() const override { return QWebEngineView::url(); }
    [[nodiscard]] QString title() const override { return QWebEngineView::title(); }
    void runPageScript(const QString &script) override;
    [[nodiscard]] int messagesCrossed() const override { return m_crossed; }

private:
    friend class WebBridgeEndpoint;
    friend class EngineWebViewPage;
    [[nodiscard]] bool isTrusted(const QUrl &url) const;
    void navigationStarts(const QUrl &url);
    void injectBridge();
    void receive(const QString &text);
    bool confirm(const QUrl &origin, const QString &text);
    // Whether a page dialog may be shown now (see WebPageView.h); counts it when it may. dialogClosed() when it has
    // been answered.
    bool dialogAllowed(const QUrl &origin);
    void dialogClosed();

    webmodule::PageEvents *m_events;
    std::function<bool(const QUrl &url)> m_trusted;
    std::function<bool(const QString &text)> m_confirm;
    QWebChannel *m_channel = nullptr;
    WebBridgeEndpoint *m_endpoint = nullptr;
    QElapsedTimer m_clock;
    int m_crossed = 0;
    double m_bridgeTokens = Limits::kBridgeBurst;
    qint64 m_bridgeTokensAt = 0;
    bool m_dialogOpen = false;
    int m_dialogsInRow = 0; // dialogs shown since the last quiet period
    qint64 m_lastDialogClosedAt = -1;
};

const QString EngineWebView::kClearLinkTargetsScript = QStringLiteral(
    "var a = document.getElementsByTagName('a');for(var i=0;i<a.length;i++){a[i].setAttribute('target','');}");

// The object the host script talks to over the web channel.
class WebBridgeEndpoint : public QObject {
    Q_OBJECT
public:
    explicit WebBridgeEndpoint(EngineWebView *view) : QObject(view), m_view(view) { }

    Q_INVOKABLE void postMessage(const QString &text)
    {
        ++m_view->m_crossed;
        m_view->receive(text);
    }

private:
    EngineWebView *m_view;
};

class EngineWebViewPage : public QWebEnginePage {
public:
    explicit EngineWebViewPage(EngineWebView *view) : QWebEnginePage(view), m_view(view) { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            m_view->navigationStarts(url);
        else
            runJavaScript(EngineWebView::kClearLinkTargetsScript);
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        runJavaScript(EngineWebView::kClearLinkTargetsScript);
        return nullptr;
    }

    void javaScriptAlert(const QUrl &, const QString &) override { }

    bool javaScriptConfirm(const QUrl &origin, const QString &text) override { return m_view->confirm(origin, text); }

    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &value, QString *result) override
    {
        if (!m_view->dialogAllowed(origin))
            return false;
        const QPointer<EngineWebView> view(m_view);
        const bool answered = QWebEnginePage::javaScriptPrompt(origin, text, value, result);
        if (view)
            view->dialogClosed();
        return answered;
    }

    QStringList chooseFiles(FileSelectionMode mode, const QStringList &, const QStringList &) override
    {
        if (mode == FileSelectOpenMultiple)
            return QFileDialog::getOpenFileNames(m_view, QString(), QDir::homePath());
        const QString file = QFileDialog::getOpenFileName(m_view, QString(), QDir::homePath());
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

private:
    EngineWebView *m_view;
};

EngineWebView::EngineWebView(QWidget *parent, webmodule::PageEvents *events)
    : QWebEngineView(parent), m_events(events), m_channel(new QWebChannel(this)),
      m_endpoint(new WebBridgeEndpoint(this))
{
    auto *page = new EngineWebViewPage(this);
    setPage(page);
    m_channel->registerObject(QStringLiteral("bridge"), m_endpoint);
    // The channel lives in the client's own world: the page's scripts and its sub-frames never see it.
    page->setWebChannel(m_channel, kHostWorld);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        injectBridge();
        m_events->pageLoadFinished(ok);
    });
    m_clock.start();
}

EngineWebView::~EngineWebView() = default;

void EngineWebView::setTrustedSite(std::function<bool(const QUrl &url)> check)
{
    m_trusted = std::move(check);
}

bool EngineWebView::isTrusted(const QUrl &url) const
{
    return m_trusted && m_trusted(url);
}

void EngineWebView::setConfirmHandler(std::function<bool(const QString &text)> handler)
{
    m_confirm = std::move(handler);
}

void EngineWebView::runPageScript(const QString &script)
{
    page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

void EngineWebView::navigationStarts(const QUrl &url)
{
    // The scripts go with the document the navigation makes: only a trusted page's main frame gets them.
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QString &name : {kHostScriptName, kPageScriptName})
        for (const QWebEngineScript &old : scripts.find(name))
            scripts.remove(old);
    if (!isTrusted(url))
        return;
    scripts.insert(bridgeScript(kHostScriptName, hostScript(), kHostWorld));
    scripts.insert(bridgeScript(kPageScriptName, pageScript(), QWebEngineScript::MainWorld));
}

void EngineWebView::injectBridge()
{
    if (!isTrusted(url()))
        return;
    page()->runJavaScript(hostScript(), kHostWorld);
    page()->runJavaScript(pageScript(), QWebEngineScript::MainWorld);
}

void EngineWebView::receive(const QString &text)
{
    // The page may have moved on since it posted: only a trusted page's messages are heard.
    if (text.size() > Limits::kMaxMessageChars || !isTrusted(url()))
        return;
    // The page's own limit is checked again here, where a reloaded page cannot start it afresh.
    const qint64 now = m_clock.elapsed();
    m_bridgeTokens = std::min<double>(
        Limits::kBridgeBurst, m_bridgeTokens + double(now - m_bridgeTokensAt) * Limits::kBridgePerSecond / 1000);
    m_bridgeTokensAt = now;
    if (m_bridgeTokens < 1)
        return;
    m_bridgeTokens -= 1;
    m_events->pageBridgeMessage(text);
}

bool EngineWebView::dialogAllowed(const QUrl &origin)
{
    if (!isTrusted(url()) || !isTrusted(origin) || m_dialogOpen)
        return false;
    // The count belongs to the view, not to the page: a page that reloads itself goes on counting.
    const bool quiet =
        m_lastDialogClosedAt < 0 || m_clock.elapsed() - m_lastDialogClosedAt >= Limits::kDialogQuietPeriodMs;
    if (quiet)
        m_dialogsInRow = 0;
    if (m_dialogsInRow >= Limits::kMaxDialogsInRow)
        return false; // refused without a dialog: the quiet period goes on
    ++m_dialogsInRow;
    m_dialogOpen = true;
    return true;
}

void EngineWebView::dialogClosed()
{
    m_dialogOpen = false;
    m_lastDialogClosedAt = m_clock.elapsed();
}

bool EngineWebView::confirm(const QUrl &origin, const QString &text)
{
    if (!dialogAllowed(origin))
        return false;
    // The window (and this view) may close while the sheet waits for its answer.
    const QPointer<EngineWebView> self(this);
    bool confirmed = false;
    if (m_confirm) {
        confirmed = m_confirm(text);
    } else {
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::NoButton, window());
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        QPushButton *yes = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box->exec();
        confirmed = box && box->clickedButton() == yes;
        delete box;
    }
    if (self)
        dialogClosed();
    return confirmed;
}

// The module's entry: makes page views.
class WebModulePlugin : public QObject, public webmodule::Module {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmoraWebModule_iid)
    Q_INTERFACES(webmodule::Module)
public:
    webmodule::PageView *createPage(QWidget *parent, webmodule::PageEvents *events) override
    {
        return new EngineWebView(parent, events);
    }
};

#include "EngineWebView.moc"
