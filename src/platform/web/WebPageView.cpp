// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/web/WebPageView.h"

#include "platform/modules/PlatformModules.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>

// Qt GUI's context that all others share with (exported by it, declared by the modules that use it).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// The web engine draws pages with OpenGL when the application has a context every other context shares with. Qt
// makes one at start when asked to (Qt::AA_ShareOpenGLContexts), which maps the OpenGL driver into every start of
// the client; instead it is made here, just before the web engine is loaded for the first page.
void shareOpenGlWithTheWebEngine()
{
    if (qt_gl_global_share_context())
        return;
    // As Qt does at start: the context is shared even when it could not be created, for the web engine reads its
    // format either way (and draws in software then).
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

WebPageView::WebPageView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    if (!platform::isModuleLoaded(QStringLiteral("web")))
        shareOpenGlWithTheWebEngine();
    if (auto *module = platform::moduleInterface<webmodule::Module>(QStringLiteral("web"), &error)) {
        m_page = module->createPage(this, this);
        layout->addWidget(m_page->widget());
        setFocusProxy(m_page->widget());
        return;
    }
    auto *missing = new QLabel(QStringLiteral("无法显示网页：%1").arg(error), this);
    missing->setTextFormat(Qt::PlainText);
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    layout->addWidget(missing);
}

WebPageView::~WebPageView()
{
    // The page goes before this object stops being its listener.
    if (m_page)
        delete m_page->widget();
}

void WebPageView::setTrustedSite(SiteCheck check)
{
    m_trusted = check;
    if (m_page)
        m_page->setTrustedSite(std::move(check));
}

bool WebPageView::isTrusted(const QUrl &url) const
{
    return m_trusted && m_trusted(url);
}

void WebPageView::setConfirmHandler(ConfirmHandler handler)
{
    if (m_page)
        m_page->setConfirmHandler(std::move(handler));
}

void WebPageView::load(const QUrl &url)
{
    if (m_page)
        m_page->load(url);
    else
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

void WebPageView::setHtml(const QString &html, const QUrl &baseUrl)
{
    if (m_page)
        m_page->setHtml(html, baseUrl);
    else
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

QUrl WebPageView::url() const
{
    return m_page ? m_page->url() : QUrl();
}

QString WebPageView::title() const
{
    return m_page ? m_page->title() : QString();
}

void WebPageView::runPageScript(const QString &script)
{
    if (m_page)
        m_page->runPageScript(script);
}

int WebPageView::messagesCrossed() const
{
    return m_page ? m_page->messagesCrossed() : 0;
}

void WebPageView::pageBridgeMessage(const QString &text)
{
    emit bridgeMessage(text);
}

void WebPageView::pageLoadFinished(bool ok)
{
    emit loadFinished(ok);
}
