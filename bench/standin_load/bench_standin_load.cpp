// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The stand-in's room server under a busy live: 200 members in one room on 127.0.0.1, each sending 5 chat messages a
// second for 5 seconds; every member must receive every message (its own included). The stand-in runs on a thread
// of its own, the members on four more, as a server and its audience would. Target: nothing is lost, and the room
// has delivered everything within 2 seconds of the last message sent. The run stops by itself: a stage that does not
// finish in time ends it as an error.
#include "Standin.h"

#include "signalling/connection/VLMSocketConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr int kMembers = 200;
constexpr int kThreads = 4;
constexpr int kMessagesPerSecond = 5;
constexpr int kSeconds = 5;
constexpr int kMessagesPerMember = kMessagesPerSecond * kSeconds;
constexpr qint64 kExpectedPerMember = qint64(kMembers) * kMessagesPerMember;
constexpr int kStageTimeoutMs = 60000;
const QString kRoomId = QStringLiteral("880501");

struct Shared {
    std::atomic<int> joined{0};
    std::atomic<int> sendersDone{0};
    std::atomic<qint64> received{0};
    std::vector<std::atomic<qint64>> perMember = std::vector<std::atomic<qint64>>(kMembers);
};

// A thread with its own event loop; work is posted to it and it is ended from outside.
class LoopThread {
public:
    LoopThread()
    {
        std::promise<QEventLoop *> made;
        auto ready = made.get_future();
        m_thread.reset(QThread::create([&made] {
            QEventLoop loop;
            made.set_value(&loop);
            loop.exec();
        }));
        m_thread->start();
        m_loop = ready.get();
    }
    ~LoopThread()
    {
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    // Runs `work` on the thread and waits for it.
    template <class F> void run(F work)
    {
        QMetaObject::invokeMethod(m_loop, std::move(work), Qt::BlockingQueuedConnection);
    }

private:
    std::unique_ptr<QThread> m_thread;
    QEventLoop *m_loop = nullptr;
};

// The members served by one thread.
class Audience {
public:
    Audience(Shared &shared, int first, int count) : m_shared(shared), m_first(first), m_count(count) { }

    void open(quint16 port, const std::vector<QString> &tokens)
    {
        for (int i = m_first; i < m_first + m_count; ++i) {
            auto *socket = new QWebSocket;
            m_sockets.push_back(socket);
            const QString uasid = idOf(i);
            QObject::connect(socket, &QWebSocket::connected, socket, [socket] {
                socket->sendTextMessage(compact({{QStringLiteral("action"), QStringLiteral("join_room")},
                                                 {QStringLiteral("type"), QStringLiteral("room")},
                                                 {QStringLiteral("room_id"), kRoomId},
                                                 {QStringLiteral("params"), QString()}}));
            });
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, i](const QString &text) {
                if (text.contains(QLatin1String("\"push_message_text\""))) {
                    m_shared.perMember[i].fetch_add(1, std::memory_order_relaxed);
                    m_shared.received.fetch_add(1, std::memory_order_relaxed);
                } else if (text.contains(QLatin1String("\"room_member_info\""))) {
                    m_shared.joined.fetch_add(1);
                }
            });
            socket->open(QNetworkRequest(VLMSocketConnection::roomURLWith(
                QDateTime::currentSecsSinceEpoch(), 0, uasid, tokens[i], QStringLiteral("127.0.0.1:%1").arg(port), 1)));
        }
    }

    // Every member sends at its own rate, the members spread over the first interval.
    void startChatting()
    {
        const int interval = 1000 / kMessagesPerSecond;
        for (int k = 0; k < m_count; ++k) {
            QWebSocket *socket = m_sockets[k];
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, k] {
                socket->sendTextMessage(
                    compact({{QStringLiteral("action"), QStringLiteral("push_message_text")},
                             {QStringLiteral("type"), QStringLiteral("room")},
                             {QStringLiteral("room_id"), kRoomId},
                             {QStringLiteral("params"),
                              QJsonObject{{QStringLiteral("message"),
                                           QStringLiteral("第%1条：老师讲得很清楚").arg(++*sent)}}}}));
                if (*sent == kMessagesPerMember) {
                    timer->stop();
                    m_shared.sendersDone.fetch_add(1);
                }
                Q_UNUSED(k);
            });
            QTimer::singleShot((m_first + k) * 7 % interval, timer, [timer, interval] { timer->start(interval); });
        }
    }

    void close()
    {
        for (QWebSocket *socket : m_sockets) {
            socket->abort();
            delete socket;
        }
        m_sockets.clear();
    }

    static QString idOf(int index) { return QString::number(30001 + index); }

private:
    static QString compact(const QJsonObject &object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    Shared &m_shared;
    int m_first;
    int m_count;
    std::vector<QWebSocket *> m_sockets;
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

void BM_StandinRoom200Members(benchmark::State &state)
{
    for (auto _ : state) {
        Shared shared;
        LoopThread server;
        std::unique_ptr<standin::Standin> standin;
        std::vector<QString> tokens(kMembers);
        quint16 port = 0;
        server.run([&] {
            standin = std::make_unique<standin::Standin>();
            if (standin->start())
                port = standin->port();
            for (int i = 0; i < kMembers; ++i)
                tokens[i] = standin->issueTokens(Audience::idOf(i)).access;
        });
        if (port == 0) {
            state.SkipWithError("the stand-in cannot listen");
            return;
        }

        std::vector<std::unique_ptr<LoopThread>> threads;
        std::vector<std::unique_ptr<Audience>> audiences;
        for (int t = 0; t < kThreads; ++t) {
            threads.push_back(std::make_unique<LoopThread>());
            audiences.push_back(std::make_unique<Audience>(shared, t * kMembers / kThreads, kMembers / kThreads));
            threads.back()->run([&, t] { audiences[t]->open(port, tokens); });
        }

        QString failure;
        QElapsedTimer clock;
        qint64 sendingMs = 0;
        qint64 drainMs = 0;
        if (!waitUntil([&] { return shared.joined.load() == kMembers; }, kStageTimeoutMs)) {
            failure = QStringLiteral("only %1 of %2 members joined").arg(shared.joined.load()).arg(kMembers);
        } else {
            clock.start();
            for (int t = 0; t < kThreads; ++t)
                threads[t]->run([&, t] { audiences[t]->startChatting(); });
            waitUntil([&] { return shared.sendersDone.load() == kMembers; }, kStageTimeoutMs);
            sendingMs = clock.elapsed();
            const bool all =
                waitUntil([&] { return shared.received.load() == kExpectedPerMember * kMembers; }, kStageTimeoutMs);
            drainMs = clock.elapsed() - sendingMs;
            if (!all)
                failure = QStringLiteral("%1 of %2 deliveries arrived")
                              .arg(shared.received.load())
                              .arg(kExpectedPerMember * kMembers);
        }
        QThread::msleep(200); // anything beyond the expected count would show now
        for (int i = 0; i < kMembers && failure.isEmpty(); ++i) {
            if (shared.perMember[i].load() != kExpectedPerMember)
                failure = QStringLiteral("member %1 got %2 of %3 messages")
                              .arg(i)
                              .arg(shared.perMember[i].load())
                              .arg(kExpectedPerMember);
        }

        for (int t = 0; t < kThreads; ++t)
            threads[t]->run([&, t] { audiences[t]->close(); });
        threads.clear();
        server.run([&] { standin.reset(); });

        state.counters["delivered"] = double(shared.received.load());
        state.counters["expected"] = double(kExpectedPerMember * kMembers);
        state.counters["sending_ms"] = double(sendingMs);
        state.counters["drain_ms"] = double(drainMs);
        state.SetIterationTime(double(sendingMs + drainMs) / 1000.0);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            return;
        }
        if (drainMs > 2000)
            state.SkipWithError("the room fell behind: more than 2 s to deliver after the last message");
    }
}
BENCHMARK(BM_StandinRoom200Members)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
