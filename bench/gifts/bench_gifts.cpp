// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Opening the gift panel of a live that offers 20,000 gifts, against the stand-in (run on a thread of its own, so
// that only the client's work lands on the main thread): from making the panel to its first paint with the gifts,
// including the reply's transfer and parsing. The target: under 100 ms of main-thread CPU time (the CPU column; the
// wall time of the reply's transfer is mostly idle waiting). Counters: gifts shown, picture fetches started (only the
// tiles on screen ask for theirs).
#include "interaction/gifts/VLMGiftListModel.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "interaction/gifts/VLMGiftViews.h"

#include "core/session/PZSingleton.h"
#include "core/ui/RemoteImage.h"

#include "../common/StandinThread.h"
#include "RoomDemoLive.h"
#include "StandinSupport.h"
#include "TestSettings.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kGifts = 20000;

QJsonArray manyGifts()
{
    QJsonArray gifts;
    for (int i = 0; i < kGifts; ++i)
        gifts.append(QJsonObject{{QStringLiteral("id"), 100000 + i},
                                 {QStringLiteral("price"), 1 + i % 500},
                                 {QStringLiteral("show_type"), i % 5},
                                 {QStringLiteral("name"), QStringLiteral("礼物%1").arg(i)},
                                 {QStringLiteral("img_small"), QStringLiteral("gifts/%1.png").arg(i)},
                                 {QStringLiteral("thumb_img"), QStringLiteral("gifts/%1-big.png").arg(i)}});
    return gifts;
}

void BM_OpenGiftPanel(benchmark::State &state)
{
    TestSupport::useTestSettings();
    QString token;
    CDNModel cdn;
    StandinThread server([&token, &cdn](standin::Standin &standin) {
        standin.data().insert(QStringLiteral("gifts"), manyGifts());
        token = standin.issueTokens(QLatin1String(roomtest::kViewer)).access;
        cdn = CDNModel{standin.cdnUrl(), standin.cdnKey(), standin.cdnTime(), QString()};
    });
    TestSupport::pointClientAt(server.standin());
    PZSingleton *session = PZSingleton::getInstance();
    session->setAccesstoken(token);
    session->setCdnModel(cdn);
    UserModel user;
    user.user_id = QLatin1String(roomtest::kViewer);
    user.availablescore = QStringLiteral("500");
    session->setUsermodel(user);
    session->setLiveInfo(roomtest::demoLive(true));
    session->setCurrentLiveID(QStringLiteral("501"));

    VLMGiftPayments payments(session->session());
    qsizetype shown = 0;
    int fetches = 0;
    for (auto _ : state) {
        QWidget console;
        console.resize(1280, 720);
        console.show();
        auto *panel = new VLMGiftView(session->session(), session->live(), payments, &console);
        panel->show();
        while (panel->dataSource().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // laid out and painted
        const QPixmap painted = panel->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        shown = panel->dataSource().size();
        fetches = panel->giftList()->pictures().fetchesStarted();
    }
    state.counters["gifts_offered"] = double(kGifts);
    state.counters["gifts_shown"] = double(shown);
    state.counters["picture_fetches"] = fetches;
}

} // namespace

BENCHMARK(BM_OpenGiftPanel)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Settings and data of this run stay in a folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
