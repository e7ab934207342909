// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// A page flooding the script bridge with 20,000 "setshareobject" messages, each storing a value of about 1 KB under
// one of 500 keys: the main-thread CPU time of dispatching them all, and how often the page-value file was written
// (saves are put together: one write for the whole flood, made when the events run again). For comparison, one
// write of that full store. The dispatcher's log line per command is switched off.
#include "core/web/VLMJSManager.h"
#include "platform/PageValueStore.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

QString message(int i)
{
    const QString parameters =
        QStringLiteral(R"({"key":"k%1","data":"%2"})").arg(i % 500).arg(QString(1000, QLatin1Char('v')));
    return QStringLiteral("jsbridge:setshareobject:%1:").arg(i)
           + QString::fromLatin1(QUrl::toPercentEncoding(parameters));
}

void BM_SetShareObjectFlood(benchmark::State &state)
{
    QStringList flood;
    for (int i = 0; i < 20000; ++i)
        flood << message(i);
    QWidget page;
    PageValueStore &store = PageValueStore::shared();
    int writes = 0;
    for (auto _ : state) {
        const int before = store.writeCount();
        for (const QString &text : std::as_const(flood))
            VLMJSManager::shareManager()->solveJSActivityWithControl(&page, nullptr, text);
        store.flush(); // what the delay would write
        writes = store.writeCount() - before;
    }
    state.counters["messages"] = double(flood.size());
    state.counters["file_writes"] = writes;
}

void BM_WriteFullStore(benchmark::State &state)
{
    PageValueStore &store = PageValueStore::shared();
    int i = 0;
    for (auto _ : state) {
        store.setValue(QStringLiteral("k%1").arg(i++ % 500), QString(1000, QLatin1Char('w')));
        store.flush();
    }
}

} // namespace

BENCHMARK(BM_SetShareObjectFlood)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullStore)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The page values of this run stay in a folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dispatcher logs each command it runs: 20,000 lines would drown the figures.
    qputenv("QT_LOGGING_RULES", "default.info=false");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
