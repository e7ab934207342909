// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The room socket taking one 4 MiB text message (the room's limit) in 1-byte, 16-byte, 64-byte (the finest it takes)
// and 64 KiB fragments from a server on a thread of its own, which writes as fast as the client reads. Measured: the
// main thread's longest step (the most CPU time one event took to handle, so that other load on the machine counts
// little), the peak memory the message cost (the resident set's high-water mark above what was resident before), and
// whether the message was taken or refused. Target: no step longer than a few tens of milliseconds, and a peak of a
// few times the 4 MiB limit at most, whatever the fragments.
#include "../common/ThreadCpu.h"
#include "RawPeer.h"

#include "signalling/connection/RoomWebSocket.h"
#include "signalling/connection/VLMSocketConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <thread>

namespace {

constexpr qsizetype kMessageBytes = VLMSocketConnection::kMaxMessageBytes;
constexpr int kWaitMs = 60000;

// The application, timing every event it hands out from the event loop (the outermost ones: an event handled inside
// another's handling is part of that one's step).
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    double longestStepMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        const double start = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        longestStepMs = std::max(longestStepMs, threadCpuMs() - start);
        --m_depth;
        return handled;
    }

private:
    int m_depth = 0;
};

// A field of /proc/self/status in kB.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Gives back what the allocator holds free and starts the high-water mark again from the resident set.
void resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Outcome {
    bool taken = false;
    QString cause;
    double peakMb = 0;
    double longestStepMs = 0;
    double totalMs = 0;
};

Outcome transfer(TimedApplication &app, qsizetype fragment)
{
    framing::RawPeer peer;
    if (!peer.listen())
        return {false, QStringLiteral("no server")};
    std::thread server([&peer, fragment] {
        if (!peer.acceptUpgrade(kWaitMs))
            return;
        const QByteArray payload(fragment, 'x');
        QByteArray chunk;
        for (qsizetype at = 0; at < kMessageBytes; at += fragment) {
            const qsizetype size = std::min(fragment, kMessageBytes - at);
            chunk += framing::FrameServer::frame(at == 0 ? 0x1 : 0x0, at + size >= kMessageBytes, payload.left(size));
            if (chunk.size() >= 256 * 1024) {
                if (!peer.write(chunk))
                    return; // refused: the client has gone
                chunk.clear();
            }
        }
        if (peer.write(chunk))
            peer.readToEnd(kWaitMs);
    });

    resetPeak();
    const qint64 residentKb = statusKb("VmRSS");
    app.longestStepMs = 0;
    Outcome outcome;
    QEventLoop loop;
    auto *socket = new RoomWebSocket(kMessageBytes);
    QObject::connect(socket, &RoomWebSocket::textMessageReceived, &loop, [&](const QString &text) {
        outcome.taken = text.size() == kMessageBytes;
        loop.quit();
    });
    QObject::connect(socket, &RoomWebSocket::failed, &loop, [&](const QString &cause) {
        outcome.cause = cause;
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, [&] {
        outcome.cause = QStringLiteral("timed out");
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/room").arg(peer.port())));
    loop.exec();
    outcome.totalMs = double(clock.nsecsElapsed()) / 1e6;
    outcome.peakMb = double(statusKb("VmHWM") - residentKb) / 1024.0;
    outcome.longestStepMs = app.longestStepMs;
    delete socket;
    server.join();
    return outcome;
}

TimedApplication *g_app = nullptr;

void BM_FourMiBMessage(benchmark::State &state)
{
    const qsizetype fragment = state.range(0);
    Outcome worst;
    for (auto _ : state) {
        const Outcome outcome = transfer(*g_app, fragment);
        state.SetIterationTime(outcome.totalMs / 1000.0);
        worst.peakMb = std::max(worst.peakMb, outcome.peakMb);
        worst.longestStepMs = std::max(worst.longestStepMs, outcome.longestStepMs);
        worst.taken = outcome.taken;
        worst.cause = outcome.cause;
    }
    state.counters["peak_MB"] = worst.peakMb;
    state.counters["longest_step_ms"] = worst.longestStepMs;
    state.SetLabel(worst.taken ? "taken" : ("refused: " + worst.cause).toStdString());
}

} // namespace

BENCHMARK(BM_FourMiBMessage)
    ->ArgName("fragment")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(64 * 1024)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    g_app = &app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
