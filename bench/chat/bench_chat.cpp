// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The chat pane under the largest messages the room lets in, measured as the longest single stall of the main thread
// (the longest step it takes). Target: under 50 ms (the time column, wall time of the longest step). Counters: the
// longest step of each kind in wall time and in main-thread CPU time (the machine may be shared).
//
// BM_ChatFloodThenRelayout: ten chat messages of 3.9 MB each (inside the room's 4 MB limit) arriving one after another
// through the room hub into the console's chat pane (shown, offscreen), then a relayout of the pane (a resize, as
// when the gift panel opens beside it). Steps: handing one received frame to the hub, one pass of the event loop (a
// frame read on the hub's reader thread handed on to the pane, a paint), and the relayout with its paint. Also the
// time a frame takes from its arrival to its row (read_ms: the reading runs on the reader thread, the main thread is
// free meanwhile), and apart, the socket's own decoding of a frame's UTF-8 (Qt's work, before ours).
//
// BM_HistoryPage: the room's page of history (20 chats of Chinese, the whole frame as large as the room
// connection's message limit lets in) sent by the stand-in's room (on a thread of its own) over a real socket to a
// hub joined to it, into a fresh chat pane, 11 times. Steps: every pass of the event loop from the send to the
// painted rows: the socket's reading, the hub's, the rows laid out. The time column is the mean of each run's longest
// step; step_ms is the longest step of all runs (step_cpu_ms the most main-thread CPU time one took), step_median_ms
// the median run's longest step, page_ms the longest time from the send to the rows.
//
// BM_HistoryPageSocketRead: the same page read by the room connection alone (its delegate only takes the text): the
// socket's own share of the steps above, with the same counters (read_ms from the send to the text).
#include "console/chat/VLMChatViewController.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"
#include "signalling/hub/VLMSocketManage.h"

#include "RoomDemoLive.h"
#include "RoomNullReceivers.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"

#include "../common/StandinThread.h"
#include "../common/ThreadCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kMessages = 10;
constexpr qsizetype kMessageBytes = 3900 * 1000;

// `piece` repeated to about `bytes` of UTF-8 (whole pieces).
QString repeatedTo(const QString &piece, qsizetype bytes)
{
    const qsizetype pieceBytes = piece.toUtf8().size();
    QString text;
    text.reserve(bytes / pieceBytes * piece.size() + piece.size());
    for (qsizetype written = 0; written + pieceBytes <= bytes; written += pieceBytes)
        text += piece;
    return text;
}

// Chat text as people write it, Chinese and Latin words with spaces, repeated to about `bytes` of UTF-8.
QString longText(qsizetype bytes, int seed)
{
    return repeatedTo(
        QStringLiteral("老师讲得很清楚，请问第%1页的数据来源是？ The figures on page %1 come from the trial. ")
            .arg(seed),
        bytes);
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

// ---- a history page over the room socket --------------------------------------------------------------------------

constexpr int kHistoryChats = 20; // the room's page of history

// The room's answer to a history request: kHistoryChats chats of Chinese, pretty-printed as the server sends, each as
// long as lets the whole frame stay within the room connection's message limit.
QByteArray historyFrame()
{
    const auto frameWith = [](qsizetype chatBytes) {
        QJsonArray list;
        for (int i = 0; i < kHistoryChats; ++i) {
            const int who = 30000 + i;
            const QString piece =
                QStringLiteral("老师讲得很清楚，请问第%1页的数据来源是什么？我们科室也在做类似的随访研究。").arg(i);
            list.append(QJsonObject{{QStringLiteral("id"), 8000 + i},
                                    {QStringLiteral("uasid"), who},
                                    {QStringLiteral("nickname"), QStringLiteral("观众%1").arg(who)},
                                    {QStringLiteral("avatar"), QStringLiteral("avatars/%1.png").arg(who)},
                                    {QStringLiteral("content"), repeatedTo(piece, chatBytes)},
                                    {QStringLiteral("created_at"), QStringLiteral("2026-12-16 19:30:00")}});
        }
        const QJsonObject message{{QStringLiteral("code"), 200},
                                  {QStringLiteral("action"), QStringLiteral("pull_history_message")},
                                  {QStringLiteral("from_id"), QLatin1String(roomtest::kViewer)},
                                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message_list"), list}}},
                                  {QStringLiteral("message"), QString()}};
        return QJsonDocument(message).toJson(QJsonDocument::Indented);
    };
    const qsizetype overhead = frameWith(0).size();
    return frameWith((VLMSocketConnection::kMaxMessageBytes - overhead) / kHistoryChats);
}

// Joins the room as soon as the connection opens.
struct JoiningPanels : roomtest::NullPanels {
    VLMSocketManage *hub = nullptr;
    bool joined = false;
    void socketConnectSuccess() override { hub->joinRoomWithID(QLatin1String(roomtest::kRoomId)); }
    void socketJoinRoomSuccess() override { joined = true; }
};

// Takes the room connection's messages and nothing more.
struct MessageCounter : VLMSocketConnectionDelegate {
    bool connected = false;
    int messages = 0;
    qsizetype lastChars = 0;
    void didConnectToHost(const QString &, quint16) override { connected = true; }
    void didReceiveData(const QString &text, qint64) override
    {
        ++messages;
        lastChars = text.size();
    }
};

// The stand-in's room on a thread of its own, a viewer's hub joined to demo live 501's room and a guest signed in for
// a bare room connection.
struct RoomSetup {
    QString viewerToken;
    QString guestToken;
    StandinThread server{[this](standin::Standin &standin) {
        viewerToken = standin.issueTokens(QLatin1String(roomtest::kViewer)).access;
        guestToken = standin.issueTokens(QLatin1String(roomtest::kGuest)).access;
    }};
    UserSession viewer;
    UserSession guest;
    LiveContext live;
    JoiningPanels panels;
    std::unique_ptr<VLMSocketManage> hub;
    QByteArray page = historyFrame();

    RoomSetup()
    {
        TestSupport::pointClientAt(server.standin());
        const auto signIn = [](UserSession &session, const char *userId, const QString &token) {
            session.setAccesstoken(token);
            UserModel user;
            user.user_id = QLatin1String(userId);
            session.setUsermodel(user);
        };
        signIn(viewer, roomtest::kViewer, viewerToken);
        signIn(guest, roomtest::kGuest, guestToken);
        live.setLiveInfo(roomtest::demoLive(true), QLatin1String(roomtest::kViewer));
        hub = std::make_unique<VLMSocketManage>(live, viewer);
        hub->setAlertPresenter(std::make_unique<roomtest::AnsweringPresenter>());
        panels.hub = hub.get();
        panels.attach(hub.get());
        hub->initSocket();
        Step idle;
        runUntil([this] { return panels.joined; }, idle);
    }
    ~RoomSetup() { hub->closeConnection(); }

    // The stand-in's room sends the page to every connection of the member.
    void sendPage(const char *userId)
    {
        server.run([this, userId](standin::Standin &standin) {
            standin::StandinRoom::of(standin)->sendRaw(QLatin1String(userId), page);
        });
    }
};

RoomSetup *g_room = nullptr;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HistoryPage(benchmark::State &state)
{
    RoomSetup &room = *g_room;
    Step worst;
    std::vector<double> steps; // each run's longest step
    double pageMs = 0;
    qsizetype shownChars = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(360, 700);
        auto *chat = new VLMChatViewController(room.live, room.viewer, &window);
        chat->setRoom(room.hub.get());
        chat->setGeometry(0, 0, 250, 600);
        room.hub->setChatReceiver(chat);
        window.show();
        Step idle;
        runUntil([&] { return window.isVisible(); }, idle);
        QCoreApplication::processEvents();

        Step longest;
        QElapsedTimer sent;
        sent.start();
        room.sendPage(roomtest::kViewer);
        runUntil([&] { return chat->dataArray().size() == kHistoryChats; }, longest);
        pageMs = std::max(pageMs, sent.nsecsElapsed() / 1e6);
        runUntil([n = 0]() mutable { return ++n > 3; }, longest); // the paint that follows
        worst.keepLonger(longest);
        steps.push_back(longest.wallMs);
        if (auto *cell = qobject_cast<VLMChatCell *>(chat->tableView()->widgetForRow(kHistoryChats - 1)))
            shownChars = cell->msgLabel()->text().size();
        room.hub->setChatReceiver(&room.panels);
        state.SetIterationTime(longest.wallMs / 1e3);
    }
    state.counters["step_ms"] = worst.wallMs;
    state.counters["step_median_ms"] = median(steps);
    state.counters["step_cpu_ms"] = worst.cpuMs;
    state.counters["page_ms"] = pageMs;
    state.counters["page_bytes"] = double(room.page.size());
    state.counters["limit_bytes"] = double(VLMSocketConnection::kMaxMessageBytes);
    state.counters["shown_chars"] = double(shownChars);
}

void BM_HistoryPageSocketRead(benchmark::State &state)
{
    RoomSetup &room = *g_room;
    MessageCounter counter;
    VLMSocketConnection connection(room.guest);
    connection.setDelegate(&counter);
    connection.creatWebSocke();
    Step idle;
    runUntil([&] { return counter.connected; }, idle);
    Step worst;
    std::vector<double> steps; // each run's longest step
    double readMs = 0;
    for (auto _ : state) {
        const int before = counter.messages;
        Step longest;
        QElapsedTimer sent;
        sent.start();
        room.sendPage(roomtest::kGuest);
        runUntil([&] { return counter.messages > before; }, longest);
        readMs = std::max(readMs, sent.nsecsElapsed() / 1e6);
        worst.keepLonger(longest);
        steps.push_back(longest.wallMs);
        state.SetIterationTime(longest.wallMs / 1e3);
    }
    connection.setDelegate(nullptr);
    state.counters["step_ms"] = worst.wallMs;
    state.counters["step_median_ms"] = median(steps);
    state.counters["step_cpu_ms"] = worst.cpuMs;
    state.counters["read_ms"] = readMs;
    state.counters["message_chars"] = double(counter.lastChars);
}

} // namespace

BENCHMARK(BM_ChatFloodThenRelayout)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPage)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPageSocketRead)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of this run stay in a folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*.debug=false")); // frames of megabytes
    TestSupport::useTestSettings();
    setup();
    RoomSetup room;
    g_room = &room;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_room = nullptr;
    return 0;
}
