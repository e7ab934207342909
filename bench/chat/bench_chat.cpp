// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Ten chat messages of 3.9 MB each (inside the room's 4 MB limit) arriving one after another through the room hub
// into the console's chat pane (shown, offscreen), then a relayout of the pane (a resize, as when the gift panel
// opens beside it). Measured: the longest single stall of the main thread, as the longest step it takes: handing one
// received frame to the hub, one pass of the event loop (a frame read on the hub's reader thread handed on to the
// pane, a paint), and the relayout with its paint. Target: under 50 ms (the time column, wall time of the longest
// step). Counters: the longest step of each kind in wall time and in main-thread CPU time (the machine may be
// shared), the time a frame takes from its arrival to its row (read_ms: the reading runs on the reader thread, the
// main thread is free meanwhile), and apart, the socket's own decoding of a frame's UTF-8 (Qt's work, before ours).
#include "console/chat/VLMChatViewController.h"

#include "core/session/PZSingleton.h"
#include "signalling/hub/VLMSocketManage.h"

#include "RoomNullReceivers.h"

#include "../common/ThreadCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kMessages = 10;
constexpr qsizetype kMessageBytes = 3900 * 1000;

// Chat text as people write it, Chinese and Latin words with spaces, repeated to about `bytes` of UTF-8.
QString longText(qsizetype bytes, int seed)
{
    const QString piece =
        QStringLiteral("老师讲得很清楚，请问第%1页的数据来源是？ The figures on page %1 come from the trial. ")
            .arg(seed);
    const qsizetype pieceBytes = piece.toUtf8().size();
    QString text;
    text.reserve(bytes / pieceBytes * piece.size() + piece.size());
    for (qsizetype written = 0; written + pieceBytes <= bytes; written += pieceBytes)
        text += piece;
    return text;
}

QByteArray chatFrame(int i)
{
    const int who = 20000 + i;
    const QJsonObject chat{{QStringLiteral("id"), 9000 + i},
                           {QStringLiteral("uasid"), who},
                           {QStringLiteral("nickname"), QStringLiteral("观众%1").arg(who)},
                           {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(who)},
                           {QStringLiteral("content"), longText(kMessageBytes, i)},
                           {QStringLiteral("created_at"), QStringLiteral("2026-12-16 19:30:00")}};
    const QJsonObject message{{QStringLiteral("code"), 200},
                              {QStringLiteral("action"), QStringLiteral("push_message_text")},
                              {QStringLiteral("from_id"), who},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message"), chat}}},
                              {QStringLiteral("message"), QString()}};
    return QJsonDocument(message).toJson(QJsonDocument::Indented); // pretty-printed, as the server sends
}

struct Setup {
    Setup()
    {
        PZSingleton *session = PZSingleton::getInstance();
        UserModel user;
        user.user_id = QStringLiteral("10005");
        session->setUsermodel(user);
        LiveDetailModel live;
        live.video.room_id = QStringLiteral("880501");
        live.setupview.is_trtc = QStringLiteral("1");
        session->setLiveInfo(live);
        hub->setAlertPresenter(std::make_unique<roomtest::AnsweringPresenter>());
        panels.attach(hub);
        for (int i = 0; i < kMessages; ++i)
            frames.append(chatFrame(i));
    }
    VLMSocketManage *hub = new VLMSocketManage(PZSingleton::getInstance()->live(),
                                               PZSingleton::getInstance()->session()); // kept to the end of the process
    roomtest::NullPanels panels;
    QList<QByteArray> frames;
};

Setup &setup()
{
    static Setup s;
    return s;
}

// One step of the main thread: its wall time and the main thread's CPU time in it.
struct Step {
    double wallMs = 0;
    double cpuMs = 0;
    void keepLonger(const Step &other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
    }
};

template <class Work> Step timed(Work work)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    work();
    return {wall.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

// Runs the event loop until `done`, keeping its longest single pass; returns the wall time it took.
template <class Done> double runUntil(Done done, Step &longest)
{
    QElapsedTimer all;
    all.start();
    while (!done())
        longest.keepLonger(timed([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }));
    return all.nsecsElapsed() / 1e6;
}

void BM_ChatFloodThenRelayout(benchmark::State &state)
{
    Setup &s = setup();
    Step decode; // the socket's decoding of a frame's UTF-8 (Qt's work, shown apart)
    Step receive; // a frame handed to the hub
    Step event; // one pass of the event loop: a read frame handed on to the pane, a paint
    Step relayout; // the pane laid out again at another size and painted
    double readMs = 0;
    qsizetype shownChars = 0;
    for (auto _ : state) {
        Step longest; // this run's longest step
        QWidget window;
        window.resize(360, 700);
        auto *chat = new VLMChatViewController(PZSingleton::getInstance()->live(),
                                               PZSingleton::getInstance()->session(), &window);
        chat->setRoom(s.hub);
        chat->setGeometry(0, 0, 250, 600);
        s.hub->setChatReceiver(chat);
        window.show();
        Step idle;
        runUntil([&] { return window.isVisible(); }, idle);
        QCoreApplication::processEvents();

        for (int i = 0; i < kMessages; ++i) {
            QString text;
            decode.keepLonger(timed([&] { text = QString::fromUtf8(s.frames.at(i)); }));
            const Step received = timed([&] { s.hub->didReceiveData(text, 0); });
            text = QString();
            receive.keepLonger(received);
            longest.keepLonger(received);
            Step passes;
            const double arrived = runUntil([&] { return chat->dataArray().size() == i + 1; }, passes);
            readMs = std::max(readMs, arrived);
            runUntil([n = 0]() mutable { return ++n > 3; }, passes); // the paint that follows
            event.keepLonger(passes);
            longest.keepLonger(passes);
        }
        const Step laidOut = timed([&] {
            chat->setGeometry(0, 0, 320, 500);
            QCoreApplication::processEvents();
            const QPixmap painted = chat->grab();
            benchmark::DoNotOptimize(painted.cacheKey());
        });
        relayout.keepLonger(laidOut);
        longest.keepLonger(laidOut);
        if (auto *cell = qobject_cast<VLMChatCell *>(chat->tableView()->widgetForRow(kMessages - 1)))
            shownChars = cell->msgLabel()->text().size();
        s.hub->setChatReceiver(nullptr);
        state.SetIterationTime(longest.wallMs / 1e3);
    }
    // The longest of each kind of step over all runs, in wall time and in main-thread CPU time.
    state.counters["socket_decode_ms"] = decode.wallMs;
    state.counters["socket_decode_cpu_ms"] = decode.cpuMs;
    state.counters["receive_ms"] = receive.wallMs;
    state.counters["receive_cpu_ms"] = receive.cpuMs;
    state.counters["event_ms"] = event.wallMs;
    state.counters["event_cpu_ms"] = event.cpuMs;
    state.counters["relayout_ms"] = relayout.wallMs;
    state.counters["relayout_cpu_ms"] = relayout.cpuMs;
    state.counters["read_ms"] = readMs;
    state.counters["message_bytes"] = double(s.frames.first().size());
    state.counters["shown_chars"] = double(shownChars);
}

} // namespace

BENCHMARK(BM_ChatFloodThenRelayout)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
