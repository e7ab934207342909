// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// A full relayout of the video wall (the speaker and the average layouts) with 1, 4, 9, 16 and 25 tiles, offscreen.
// The per-tile cost should stay flat: 25 tiles at most twice the per-tile cost of 4.
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void relayout(benchmark::State &state, int layoutStatus)
{
    const int n = int(state.range(0));
    VLMLiveDisplayViewController wall(nullptr, PZSingleton::getInstance()->live(),
                                      PZSingleton::getInstance()->session());
    wall.setLayoutStatus(TileLayout(layoutStatus));
    wall.resize(1280, 720);
    wall.show();
    for (int i = 0; i < n; ++i)
        wall.addVideoViewWithUserID(QString::number(20000 + i));
    int width = 1280;
    for (auto _ : state) {
        // Alternate the width so that every pass really moves every tile.
        width = width == 1280 ? 1279 : 1280;
        wall.resize(width, 720); // a shown wall lays itself out on resize, as on a window resize
        QCoreApplication::sendPostedEvents();
    }
    state.counters["per_tile_ns"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RelayoutSpeaker(benchmark::State &state)
{
    relayout(state, 1);
}

void BM_RelayoutAverage(benchmark::State &state)
{
    relayout(state, 2);
}

} // namespace

BENCHMARK(BM_RelayoutSpeaker)->Arg(1)->Arg(4)->Arg(9)->Arg(16)->Arg(25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayoutAverage)->Arg(1)->Arg(4)->Arg(9)->Arg(16)->Arg(25)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LiveDetailModel detail;
    detail.setupview.is_trtc = QStringLiteral("1");
    PZSingleton::getInstance()->setLiveInfo(detail);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
