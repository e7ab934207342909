// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Web pages of the own site (served by the stand-in on a thread of its own) that try to keep the client busy, in
// Qt WebEngine, offscreen:
// - a page calling confirm() 20,000 times in a loop while the user answers "确定" at once each time: after three
//   dialogs the page gets "cancel" without one; the figures are the dialogs shown and the client's main-thread CPU
//   time for the whole loop;
// - a page posting 20,000 "setshareobject" messages and one message of 50 MB to the bridge: the messages that cross
//   to the client, and its main-thread CPU time until the flood is over.
// Main-thread CPU time is the thread's own CPU clock, so that other load on the machine counts little; the wall
// time includes the page's own work in its renderer process.
#include "core/web/VLMJSManager.h"
#include "platform/web/WebPageView.h"

#include "../common/StandinThread.h"
#include "../common/ThreadCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QByteArray page(const QString &script)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>start</title></head><body>"
                           "<script>function go(){")
            + script
            + QStringLiteral("document.title='done';}if(window.VelmoraBridge)setTimeout(go,0);"
                             "else document.addEventListener('velmora-bridge-ready',function(){setTimeout(go,0);});"
                             "</script></body></html>"))
        .toUtf8();
}

StandinThread &server()
{
    static StandinThread thread([](standin::Standin &standin) {
        standin.http().route(QStringLiteral("/t/confirms"), [](const standin::Request &) {
            return standin::Reply::raw(200, page(QStringLiteral("for(var i=0;i<20000;i++)confirm('再来?');")),
                                       "text/html; charset=utf-8");
        });
        standin.http().route(QStringLiteral("/t/flood"), [](const standin::Request &) {
            return standin::Reply::raw(
                200,
                page(QStringLiteral("JsBridge.postMessage('jsbridge:setshareobject:1:'+'x'.repeat(50*1024*1024));"
                                    "for(var i=0;i<20000;i++)JsBridge.postMessage('jsbridge:setshareobject:'+i+':'+"
                                    "encodeURIComponent(JSON.stringify({key:'k'+(i%500),data:'v'+i})));")),
                "text/html; charset=utf-8");
        });
    });
    return thread;
}

// Loads the page in a shown view of the trusted site and runs the event loop until the page says it is done, then
// for `settleMs` more; the main thread's CPU milliseconds for it all. A page that does not finish fails the run.
double runPage(benchmark::State &state, WebPageView &view, const QString &path, int settleMs = 0)
{
    view.resize(800, 600);
    view.show();
    const quint16 port = server().standin().port();
    view.setTrustedSite([port](const QUrl &url) { return url.port() == port; });
    const double start = threadCpuMs();
    view.load(QUrl(server().standin().baseUrl() + path));
    QElapsedTimer clock;
    clock.start();
    while (view.title() != QLatin1String("done") && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    clock.restart();
    while (clock.elapsed() < settleMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (view.title() != QLatin1String("done"))
        state.SkipWithError("the page did not finish");
    return threadCpuMs() - start;
}

void BM_ConfirmLoop(benchmark::State &state)
{
    int dialogs = 0;
    double mainMs = 0;
    for (auto _ : state) {
        WebPageView view;
        dialogs = 0;
        view.setConfirmHandler([&dialogs](const QString &) {
            ++dialogs;
            return true;
        });
        mainMs = runPage(state, view, QStringLiteral("/t/confirms"));
    }
    state.counters["dialogs"] = dialogs;
    state.counters["main_thread_ms"] = mainMs;
}

void BM_BridgeFlood(benchmark::State &state)
{
    int crossed = 0;
    int heard = 0;
    double mainMs = 0;
    for (auto _ : state) {
        WebPageView view;
        heard = 0;
        QObject::connect(&view, &WebPageView::bridgeMessage, &view, [&view, &heard](const QString &text) {
            ++heard;
            VLMJSManager::shareManager()->solveJSActivityWithControl(&view, &view, text);
        });
        mainMs = runPage(state, view, QStringLiteral("/t/flood"), 500); // what is on its way arrives
        crossed = view.messagesCrossed();
    }
    state.counters["messages_posted"] = 20001;
    state.counters["messages_crossed"] = crossed;
    state.counters["messages_heard"] = heard;
    state.counters["main_thread_ms"] = mainMs;
}

} // namespace

BENCHMARK(BM_ConfirmLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BridgeFlood)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    // Settings and page values of this run stay in a folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.info=false");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && ::getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the engine's sandbox does not run as root
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
