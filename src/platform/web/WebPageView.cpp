// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/web/WebPageView.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>

namespace {

// Shows web pages in a Qt WebEngine view and gives pages that pass the site check a script bridge
// into the client. A main-frame navigation reaches navigationStarts(), which swaps the registered
// scripts before the new document exists, and loadFinished runs them once more. What the host
// script posts arrives at the endpoint and goes through receive(), which filters and rate-limits
// it before bridgeMessage() is emitted. confirm() and the page's prompt share one dialog slot:
// dialogAllowed() claims it, and dialogClosed() has to follow to free it.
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
    // Built at the first call and kept, so the resources are read once. The replacements apply to
    // the bridge script alone, not to the library before it. The newline keeps an unfinished last
    // line of the library from running into the bridge script.
    static const QString script =
        readText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n')
        + readText(QStringLiteral(":/platform/web/bridge-host.js"))
              .replace(QLatin1String("__MAX_CHARS__"), QString::number(WebPageView::kMaxMessageChars))
              .replace(QLatin1String("__BURST__"), QString::number(WebPageView::kBridgeBurst))
              .replace(QLatin1String("__PER_SECOND__"), QString::number(WebPageView::kBridgePerSecond));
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
    // Runs before the page's own scripts, so the bridge is there when they start.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

const QString kHostScriptName = QStringLiteral("velmora-bridge-host");
const QString kPageScriptName = QStringLiteral("velmora-bridge-page");

} // namespace

const QString WebPageView::kClearLinkTargetsScript = QStringLiteral(
    "var a = document.getElementsByTagName('a');for(var i=0;i<a.length;i++){a[i].setAttribute('target','');}");

// The object the host script talks to over the web channel.
class WebBridgeEndpoint : public QObject {
    Q_OBJECT
public:
    explicit WebBridgeEndpoint(WebPageView *view)
        : QObject(view)
        , m_view(view)
    { }

    Q_INVOKABLE void postMessage(const QString &text)
    {
        // Counted before receive() filters, so messages it drops are included.
        ++m_view->m_crossed;
        m_view->receive(text);
    }

private:
    WebPageView *m_view;
};

class WebPageViewPage : public QWebEnginePage {
public:
    explicit WebPageViewPage(WebPageView *view)
        : QWebEnginePage(view)
        , m_view(view)
    { }

protected:
    // Accepts each navigation; the override is there for its side effects, which have to happen
    // before the new document is created.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            m_view->navigationStarts(url);
        else
            runJavaScript(WebPageView::kClearLinkTargetsScript);
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        runJavaScript(WebPageView::kClearLinkTargetsScript);
        // With no page returned, the engine opens no window and the request is dropped.
        return nullptr;
    }

    void javaScriptAlert(const QUrl &, const QString &) override { }

    bool javaScriptConfirm(const QUrl &origin, const QString &text) override { return m_view->confirm(origin, text); }

    // The engine's own dialog runs an event loop, and the view can be destroyed inside it. Hence
    // the guarded pointer: after the dialog, nothing but locals is used unless the view still
    // lives.
    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &value, QString *result) override
    {
        if (!m_view->dialogAllowed(origin))
            return false;
        const QPointer<WebPageView> view(m_view);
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
        // A cancelled dialog gives an empty name, which has to become an empty list and not a list
        // holding one empty name.
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

private:
    WebPageView *m_view;
};

WebPageView::WebPageView(QWidget *parent)
    : QWebEngineView(parent)
    , m_channel(new QWebChannel(this))
    , m_endpoint(new WebBridgeEndpoint(this))
{
    auto *page = new WebPageViewPage(this);
    setPage(page);
    m_channel->registerObject(QStringLiteral("bridge"), m_endpoint);
    // The channel lives in the client's own world: the page's scripts and its sub-frames never see it.
    page->setWebChannel(m_channel, kHostWorld);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { injectBridge(); });
    m_clock.start();
}

WebPageView::~WebPageView() = default;

void WebPageView::setTrustedSite(SiteCheck check)
{
    m_trusted = std::move(check);
}

bool WebPageView::isTrusted(const QUrl &url) const
{
    // Without a check the answer is no; calling an empty std::function would throw.
    return m_trusted && m_trusted(url);
}

void WebPageView::setConfirmHandler(ConfirmHandler handler)
{
    m_confirm = std::move(handler);
}

void WebPageView::runPageScript(const QString &script)
{
    page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

// Judges the address being navigated to, because url() may still give the page that is being left.
void WebPageView::navigationStarts(const QUrl &url)
{
    // A new page: its dialogs start afresh.
    m_dialogsRefused = false;
    m_dialogsInRow = 0;

    // The scripts go with the document the navigation makes: only a trusted page's main frame gets them.
    QWebEngineScriptCollection &scripts = page()->scripts();
    // Old copies go first, so that repeated navigations do not pile up duplicates and an address
    // that fails the check inherits none. find() returns a list of its own, so removing inside the
    // loop does not disturb it.
    for (const QString &name : {kHostScriptName, kPageScriptName})
        for (const QWebEngineScript &old : scripts.find(name))
            scripts.remove(old);
    if (!isTrusted(url))
        return;
    scripts.insert(bridgeScript(kHostScriptName, hostScript(), kHostWorld));
    scripts.insert(bridgeScript(kPageScriptName, pageScript(), QWebEngineScript::MainWorld));
}

// Runs after failed loads too. A document that got the scripts at creation runs them a second time
// here, so both have to bear being run twice.
void WebPageView::injectBridge()
{
    if (!isTrusted(url()))
        return;
    page()->runJavaScript(hostScript(), kHostWorld);
    page()->runJavaScript(pageScript(), QWebEngineScript::MainWorld);
}

void WebPageView::receive(const QString &text)
{
    // The page may have moved on since it posted: only a trusted page's messages are heard.
    if (text.size() > kMaxMessageChars || !isTrusted(url()))
        return;
    // The page's own limit is checked again here, where a reloaded page cannot start it afresh.
    const qint64 now = m_clock.elapsed();
    // A token bucket: idle time earns tokens, capped at the burst. At a rate of 20 per second, for
    // instance, 50 ms would earn 50 * 20 / 1000 = 1 token. Fractions are kept for the next
    // message.
    m_bridgeTokens =
        std::min<double>(kBridgeBurst, m_bridgeTokens + double(now - m_bridgeTokensAt) * kBridgePerSecond / 1000);
    // Moved on even when the message is then refused, or the same time would be credited twice.
    m_bridgeTokensAt = now;
    if (m_bridgeTokens < 1)
        return;
    m_bridgeTokens -= 1;
    emit bridgeMessage(text);
}

// Claims the dialog slot when it returns true, and the caller then owes a dialogClosed(). A dialog
// still open also blocks a new one across a navigation, which resets just the count and the
// refusal.
bool WebPageView::dialogAllowed(const QUrl &origin)
{
    if (!isTrusted(url()) || !isTrusted(origin) || m_dialogOpen || m_dialogsRefused)
        return false;
    // A negative time means that no dialog has been closed yet. The pause is measured from the
    // last answer, not from when that dialog was shown.
    const bool inRow = m_lastDialogClosedAt >= 0 && m_clock.elapsed() - m_lastDialogClosedAt < kDialogPauseMs;
    m_dialogsInRow = inRow ? m_dialogsInRow + 1 : 1;
    if (m_dialogsInRow > kMaxDialogsInRow) {
        m_dialogsRefused = true; // until the page navigates
        return false;
    }
    m_dialogOpen = true;
    return true;
}

void WebPageView::dialogClosed()
{
    m_dialogOpen = false;
    m_lastDialogClosedAt = m_clock.elapsed();
}

bool WebPageView::confirm(const QUrl &origin, const QString &text)
{
    if (!dialogAllowed(origin))
        return false;
    // The window (and this view) may close while the sheet waits for its answer.
    const QPointer<WebPageView> self(this);
    bool confirmed = false;
    if (m_confirm) {
        confirmed = m_confirm(text);
    } else {
        // The box belongs to the window and dies with it, even during exec(). The guarded pointer
        // is then null, the answer stays false and the delete does nothing.
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Question, QString(), text, QMessageBox::NoButton, window());
        // The clicked button is read after exec(), so closing must not delete the box.
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        // The text comes from the page; as plain text, markup in it is shown and not rendered.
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

#include "WebPageView.moc"
