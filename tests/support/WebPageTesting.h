// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Driving a web view in tests: load a page and wait for it, evaluate a script in the page's own world and wait for
// its value.

#include "TestWaits.h"
#include "platform/web/WebPageView.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace TestSupport {

inline QVariant evaluate(QWebEngineView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, TestSupport::timeoutMs()))
        qWarning("the page did not answer the script");
    return result;
}

inline bool loadPage(QWebEngineView &view, const QUrl &url)
{
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.load(url);
    return finished.wait(TestSupport::timeoutMs()) && finished.first().first().toBool();
}

// The web engine's own view inside the client's view (made by the web module).
inline QWebEngineView &engineOf(WebPageView &view)
{
    auto *engine = view.findChild<QWebEngineView *>();
    if (!engine)
        qFatal("the web module made no view");
    return *engine;
}

inline QVariant evaluate(WebPageView &view, const QString &script)
{
    return evaluate(engineOf(view), script);
}

inline bool loadPage(WebPageView &view, const QUrl &url)
{
    QSignalSpy finished(&view, &WebPageView::loadFinished);
    view.load(url);
    return finished.wait(20000) && finished.first().first().toBool();
}

} // namespace TestSupport
