// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The first use of what the client loads on demand, in a fresh process each run (bench/startup/measure.sh runs it):
//   first_use web      the first web page: the web module loaded, a view made and a small page shown;
//   first_use console  the first live console: the audio/video module loaded and the console window shown, against
//                      the stand-in on a thread of its own.
// Prints "<what> <milliseconds>".
#include "app/AppLaunchUi.h"
#include "app/ConsolePanels.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "platform/UserDefaults.h"
#include "platform/web/WebPageView.h"

#include "../common/StandinThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>

#include <unistd.h>

namespace {

bool runUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

int firstPage()
{
    QElapsedTimer clock;
    clock.start();
    WebPageView view;
    view.resize(800, 600);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &WebPageView::loadFinished, [&loaded](bool ok) { loaded = ok; });
    view.setHtml(QStringLiteral("<html><body><h1>直播间</h1><p>欢迎参加本次线上会议。</p></body></html>"));
    if (!runUntil([&] { return loaded; }))
        return -1;
    return int(clock.elapsed());
}

int firstConsole()
{
    StandinThread server;
    const QString base = server.standin().baseUrl();
    AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
    AppSettings::setValue(AppSettings::kCustomApiBaseUrl, base);
    AppSettings::setValue(AppSettings::kProductionApiHost, base);
    AppSettings::setValue(AppSettings::kWebSite, base);
    AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(server.standin().port()));
    QString access;
    server.run([&access](standin::Standin &standin) { access = standin.issueTokens(QStringLiteral("10001")).access; });
    PZSingleton::getInstance()->setAccesstoken(access);

    VLMGiftPayments payments(PZSingleton::getInstance()->session());
    AppLaunchUi ui(
        PZSingleton::getInstance()->session(), [] { return nullptr; },
        ConsolePanels::make(PZSingleton::getInstance()->session(), payments, [] { return nullptr; }));
    QElapsedTimer clock;
    clock.start();
    ui.openConsole(QStringLiteral("521"), QStringLiteral("直播"));
    auto *window = qobject_cast<QWidget *>(PZSingleton::getInstance()->mainWindowC());
    if (!window || !runUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
        return -1;
    QCoreApplication::processEvents();
    return int(clock.elapsed());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && ::getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the engine's sandbox does not run as root
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-bench"));
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int ms = -1;
    if (what == QLatin1String("web"))
        ms = firstPage();
    else if (what == QLatin1String("console"))
        ms = firstConsole();
    else {
        std::fprintf(stderr, "usage: first_use web|console\n");
        return 2;
    }
    if (ms < 0) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(what));
        return 1;
    }
    std::printf("%s %d\n", qPrintable(what), ms);
    std::fflush(stdout);
    std::_Exit(0); // leaves the engines without tearing them down: only the opening is measured
}
