// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// CPU and memory of the audio/video engine beside bare GStreamer pipelines doing the same encode or decode:
// a publisher at 640x360, 15 fps (VP8 + Opus), and one subscriber connection carrying 1, 4 and 9 feeds. The feeds
// are published by helper processes (this program with --publish), so only the measured side runs in this process.
// Counters: cpu_pct (% of one core over the window), cpu_pct_per_feed, rss_mb (resident memory at the end).
// Target: the engine within 1.3 times the bare pipeline; the subscriber's cost per feed flat from 4 to 9 feeds.
#include "AvTestServer.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/GstCommon.h"
#include "platform/av/VideoSurface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr quint32 kRoom = 990001;
constexpr int kWindowMs = 5000;
constexpr int kSettleMs = 1500;

TestSupport::AvTestServer *g_servers = nullptr;
QTemporaryDir *g_files = nullptr;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        spin(50);
    return done();
}

// Measures this process over the window and reports the counters; frames (optional) counts the frames shown so
// far, for the frame rate each feed really had (helper publishers on a busy machine may send fewer).
void measure(benchmark::State &state, int feeds, const std::function<int()> &frames = {})
{
    spin(kSettleMs);
    const double before = cpuSeconds();
    const int framesBefore = frames ? frames() : 0;
    QElapsedTimer clock;
    clock.start();
    spin(kWindowMs);
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = 100.0 * (cpuSeconds() - before) / wall;
    if (frames && feeds > 0)
        state.counters["fps_per_feed"] = (frames() - framesBefore) / wall / feeds;
    state.SetIterationTime(wall);
    state.counters["cpu_pct"] = cpu;
    state.counters["rss_mb"] = rssMb();
    if (feeds > 0)
        state.counters["cpu_pct_per_feed"] = cpu / feeds;
}

av::EnterRoomParams paramsFor(const QString &userId)
{
    av::EnterRoomParams params;
    params.userId = userId;
    params.userSig = g_servers->media().signature(userId, kRoom);
    params.roomId = kRoom;
    return params;
}

struct Member : av::CloudAvClientDelegate {
    void onEnterRoom(int result) override { entered = result >= 0 ? 1 : -1; }
    int entered = 0;
};

av::AvEngineOptions engineOptions()
{
    return av::AvEngineOptions{g_servers->roomServer(), false, true, false};
}

void BM_EnginePublisher(benchmark::State &state)
{
    for (auto _ : state) {
        Member member;
        av::GstAvEngine engine(engineOptions());
        engine.setDelegate(&member);
        engine.setVideoEncoderParam({av::Resolution640x360, 0, 15, 500});
        engine.enterRoom(paramsFor(QStringLiteral("bench-publisher")), av::AppScene::VideoCall);
        if (!spinUntil([&] { return member.entered != 0; }, 10000) || member.entered < 0) {
            state.SkipWithError("cannot enter the room");
            return;
        }
        QWidget preview;
        engine.startLocalAudio();
        engine.startLocalPreview(&preview);
        measure(state, 0);
        engine.exitRoom();
    }
}

GstElement *launch(const QString &description)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    g_clear_error(&error);
    if (pipeline)
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    return pipeline;
}

void stop(GstElement *pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

void BM_BarePublisher(benchmark::State &state)
{
    for (auto _ : state) {
        GstElement *pipeline = launch(QStringLiteral(
            "videotestsrc is-live=true ! video/x-raw,width=640,height=360,framerate=15/1 ! videoconvert ! "
            "video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 threads=2 "
            "target-bitrate=500000 ! rtpvp8pay ! fakesink "
            "audiotestsrc is-live=true ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
            "opusenc bitrate=32000 ! rtpopuspay ! fakesink"));
        if (!pipeline) {
            state.SkipWithError("cannot build the pipeline");
            return;
        }
        measure(state, 0);
        stop(pipeline);
    }
}

// Publishers in helper processes, stopped by their process ids.
struct Feeds {
    explicit Feeds(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *process = new QProcess;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--publish"), g_servers->roomServer().toString(),
                            g_servers->media().signature(QStringLiteral("feed-%1").arg(i), kRoom),
                            QStringLiteral("feed-%1").arg(i)});
            processes.append(process);
        }
    }
    ~Feeds()
    {
        for (QProcess *process : processes) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
    }
    QList<QProcess *> processes;
};

void BM_EngineSubscriber(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        Feeds feeds(count);
        Member member;
        av::GstAvEngine engine(engineOptions());
        engine.setDelegate(&member);
        QWidget window;
        QList<QWidget *> views;
        for (int i = 0; i < count; ++i) {
            views.append(new QWidget(&window));
            engine.startRemoteView(QStringLiteral("feed-%1").arg(i), views.last());
        }
        engine.enterRoom(paramsFor(QStringLiteral("bench-subscriber")), av::AppScene::VideoCall);
        auto framesOf = [](QWidget *view) {
            auto *surface = view->findChild<av::VideoSurface *>();
            return surface ? surface->frameCount() : 0;
        };
        auto allFlowing = [&] {
            return std::all_of(views.cbegin(), views.cend(), [&](QWidget *view) { return framesOf(view) >= 10; });
        };
        if (!spinUntil(allFlowing, 30000)) {
            state.SkipWithError("the feeds did not arrive");
            return;
        }
        measure(state, count, [&] {
            int total = 0;
            for (QWidget *view : views)
                total += framesOf(view);
            return total;
        });
        engine.exitRoom();
    }
}

// A recorded feed (VP8 + Opus) that the bare subscriber decodes in real time.
QString recordedFeed()
{
    const QString path = g_files->filePath(QStringLiteral("feed.mkv"));
    if (QFile::exists(path))
        return path;
    GstElement *pipeline = launch(QStringLiteral(
        "videotestsrc num-buffers=300 ! video/x-raw,width=640,height=360,framerate=15/1 ! videoconvert ! "
        "vp8enc deadline=1 cpu-used=8 target-bitrate=500000 ! queue ! mux. "
        "audiotestsrc num-buffers=1000 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=1 ! "
        "opusenc bitrate=32000 ! queue ! mux. matroskamux name=mux ! filesink location=\"%1\"").arg(path));
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    stop(pipeline);
    return path;
}

void BM_BareSubscriber(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString feed = recordedFeed();
    for (auto _ : state) {
        QList<GstElement *> pipelines;
        for (int i = 0; i < count; ++i)
            pipelines.append(launch(QStringLiteral(
                "filesrc location=\"%1\" ! matroskademux name=d "
                "d.video_0 ! queue ! vp8dec ! videoconvert ! video/x-raw,format=BGRx ! appsink sync=true max-buffers=1 drop=true "
                "d.audio_0 ! queue ! opusdec ! audioconvert ! audioresample ! level ! fakesink sync=true").arg(feed)));
        measure(state, count);
        for (GstElement *pipeline : pipelines)
            stop(pipeline);
    }
}

BENCHMARK(BM_BarePublisher)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EnginePublisher)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Helper mode: publish a generated picture and tone until killed.
int publish(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    QApplication app(argc, argv);
    av::GstAvEngine engine(av::AvEngineOptions{QUrl(QString::fromLocal8Bit(argv[2])), false, true, false});
    av::EnterRoomParams params;
    params.userSig = QString::fromLocal8Bit(argv[3]);
    params.userId = QString::fromLocal8Bit(argv[4]);
    params.roomId = kRoom;
    engine.setVideoEncoderParam({av::Resolution640x360, 0, 15, 500});
    engine.enterRoom(params, av::AppScene::VideoCall);
    engine.startLocalAudio();
    engine.startLocalPreview(nullptr);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--publish") == 0)
        return publish(argc, argv);
    QApplication app(argc, argv);
    av::gst::ensureInit();
    TestSupport::AvTestServer servers;
    if (!servers.start() || !servers.openRoom(kRoom)) {
        fprintf(stderr, "bench_av: %s\n", qPrintable(servers.janus().error()));
        return 1;
    }
    QTemporaryDir files;
    g_servers = &servers;
    g_files = &files;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
