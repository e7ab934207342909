// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Driving a web view in tests: load a page and wait for it, evaluate a script in the page's own world and wait for
// its value.

#include "TestWaits.h"
#include "platform/web/WebPageView.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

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

} // namespace TestSupport
