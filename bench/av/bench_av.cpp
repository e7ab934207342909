// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// CPU and memory of the audio/video engine doing what a live does, beside bare GStreamer pipelines doing the same
// media work with the engine's own encoder settings:
// - the beauty filter alone, per frame, at every level at 640x360 and 1280x720 (target: at most 3 and 10 ms);
// - a publisher at 640x360 and at 1280x720, 15 fps, beauty at the console's default (7, whiteness 3, ruddiness 3),
//   its preview shown in a window;
// - a host with one guest on stage: one process publishes (beauty at the default, preview shown) and receives the
//   guest's feed into a tile that is shown; the bare twin encodes without beauty and decodes one feed.
//   Target: at most 1.5 times the bare twin, frames held at 15 per second. The same host once more doing only the
//   twin's media work (no beauty, window not shown) tells the engine's own cost from that of beauty and drawing;
// - the VP8 encoder of the camera at both sizes and of the share with 1, 2 and 4 threads (the engine uses the
//   cheapest);
// - one subscriber connection carrying 1, 4 and 9 feeds (target: the cost per feed flat from 4 to 9).
// Other members are helper processes (this program with --member), so only the measured side runs in this process;
// a helper that watches the measured publisher reports the frames it receives, which gives the publisher's real
// frame rate (fps_sent). Run it under a display (xvfb-run -a) so that windows are shown through xcb; without one it
// falls back to off-screen windows. The room is made by the stand-in, as for a live, and every member enters it with
// a signature the stand-in issues for that room and that member.
// Counters: cpu_pct (% of one core over the window), vs_bare (cpu_pct over the bare twin's), fps_sent, fps_preview,
// fps_shown (frames per second drawn in the remote tile), fps_per_feed, cpu_pct_per_feed, rss_mb (resident memory
// at the end).
#include "AvTestServer.h"
#include "platform/av/BeautyFilter.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/GstCommon.h"
#include "platform/av/VideoSurface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr quint32 kRoom = 990001;
constexpr int kWindowMs = 10000;
constexpr int kSettleMs = 2000;
constexpr int kBeauty = 7; // the console's default on stage, with whiteness 3 and ruddiness 3
constexpr int kFps = 15;
constexpr int kBitrateKbps = 800;

TestSupport::AvTestServer *g_servers = nullptr;
QTemporaryDir *g_files = nullptr;
QHash<QString, double> g_bare; // cpu_pct of the bare twins, by case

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

// CPU seconds used so far by each thread of this process, summed by thread name (GStreamer names its streaming
// threads after the pad that drives them, so the names say which part of the pipelines a thread runs).
QHash<QString, double> cpuByThread()
{
    QHash<QString, double> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state, then 10 fields, then user and system time in clock ticks.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12)
            seconds[QString::fromUtf8(line.mid(open + 1, close - open - 1))] +=
                (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return seconds;
}

// With BENCH_AV_THREADS set, each window's CPU is also printed per thread name (% of one core), to see where the
// cost of a case lies.
void printThreads(const QHash<QString, double> &before, const QHash<QString, double> &after, double wall)
{
    if (qEnvironmentVariableIsEmpty("BENCH_AV_THREADS"))
        return;
    QList<std::pair<double, QString>> rows;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        rows.append({100.0 * (it.value() - before.value(it.key())) / wall, it.key()});
    std::sort(rows.begin(), rows.end(), std::greater<>());
    fprintf(stderr, "CPU by thread, %% of a core:\n");
    for (const auto &[pct, thread] : rows)
        if (pct >= 0.05)
            fprintf(stderr, "  %-18s %5.1f\n", qPrintable(thread), pct);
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

int framesOf(QWidget *view)
{
    auto *surface = view ? view->findChild<av::VideoSurface *>() : nullptr;
    return surface ? surface->frameCount() : 0;
}

// Counters of one window: named frame counts are turned into frames per second.
void measure(benchmark::State &state, const QHash<QString, std::function<int()>> &frameCounts = {})
{
    spin(kSettleMs);
    const QHash<QString, double> threadsBefore = cpuByThread();
    const double before = cpuSeconds();
    QHash<QString, int> framesBefore;
    for (auto it = frameCounts.cbegin(); it != frameCounts.cend(); ++it)
        framesBefore.insert(it.key(), it.value()());
    QElapsedTimer clock;
    clock.start();
    spin(kWindowMs);
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = 100.0 * (cpuSeconds() - before) / wall;
    printThreads(threadsBefore, cpuByThread(), wall);
    for (auto it = frameCounts.cbegin(); it != frameCounts.cend(); ++it)
        state.counters[it.key().toStdString()] = (it.value()() - framesBefore.value(it.key())) / wall;
    state.SetIterationTime(wall);
    state.counters["cpu_pct"] = cpu;
    state.counters["rss_mb"] = rssMb();
}

av::VideoEncParam encoderAt(int resolution)
{
    return {resolution, 0, kFps, kBitrateKbps};
}

QSize sizeOf(int resolution)
{
    return resolution == av::Resolution1280x720 ? QSize(1280, 720) : QSize(640, 360);
}

// ---- beauty filter ------------------------------------------------------------------------------------------------

void BM_BeautyFilter(benchmark::State &state)
{
    const QSize size(int(state.range(1)) * 16 / 9, int(state.range(1)));
    // A camera-like plane: grain on a gradient.
    std::vector<std::uint8_t> original(std::size_t(size.width()) * size.height());
    QRandomGenerator grain(1);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            original[std::size_t(y) * size.width() + x] = std::uint8_t(60 + x * 120 / size.width() + grain.bounded(17));
    std::vector<std::uint8_t> plane = original;
    av::BeautyFilter filter;
    filter.setLevel(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        plane = original;
        state.ResumeTiming();
        filter.apply(plane.data(), size.width(), size.height(), size.width());
        benchmark::DoNotOptimize(plane.data());
    }
}

// ---- members in helper processes ----------------------------------------------------------------------------------

// A member in a helper process: publishes camera and microphone with the beauty filter at the default, and, when it
// watches someone, prints the frames it has received from them once a second ("frames <n>").
class HelperMember {
public:
    explicit HelperMember(const QString &userId, const QString &watch = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("frames "))
                    m_frames = line.mid(7).toInt();
            }
        });
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--member"), g_servers->roomServer().toString(),
                         g_servers->media().signature(userId, kRoom), userId,
                         watch.isEmpty() ? QStringLiteral("-") : watch});
    }
    ~HelperMember()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    [[nodiscard]] int frames() const { return m_frames; }

private:
    QProcess m_process;
    int m_frames = 0;
};

int member(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
    av::GstAvEngine engine(av::AvEngineOptions{QUrl(QString::fromLocal8Bit(argv[2])), false, true, false});
    av::EnterRoomParams params;
    params.userSig = QString::fromLocal8Bit(argv[3]);
    params.userId = QString::fromLocal8Bit(argv[4]);
    params.roomId = kRoom;
    engine.setVideoEncoderParam(encoderAt(av::Resolution640x360));
    engine.setBeautyStyle(1, kBeauty, 3, 3);
    engine.enterRoom(params, av::AppScene::VideoCall);
    engine.startLocalAudio();
    engine.startLocalPreview(nullptr);
    const QString watch = QString::fromLocal8Bit(argv[5]);
    QWidget view;
    QTimer report;
    if (watch != QLatin1String("-")) {
        view.resize(640, 360);
        engine.startRemoteView(watch, &view);
        QObject::connect(&report, &QTimer::timeout, [&] {
            printf("frames %d\n", framesOf(&view));
            fflush(stdout);
        });
        report.start(1000);
    }
    return app.exec();
}

// ---- the measured side --------------------------------------------------------------------------------------------

av::EnterRoomParams paramsFor(const QString &userId)
{
    av::EnterRoomParams params;
    params.userId = userId;
    params.userSig = g_servers->media().signature(userId, kRoom);
    params.roomId = kRoom;
    return params;
}

struct Delegate : av::CloudAvClientDelegate {
    void onEnterRoom(int result) override { entered = result >= 0 ? 1 : -1; }
    int entered = 0;
};

// An engine set up as the console sets it up for a member on stage, with its preview (and tiles) in a shown window.
// A plain member does only the bare twin's media work: no beauty, whiteness or ruddiness, and its window is not shown.
struct LiveMember {
    explicit LiveMember(const QString &userId, int resolution, bool plain = false)
        : engine(av::AvEngineOptions{g_servers->roomServer(), false, true, false})
    {
        engine.setDelegate(&delegate);
        engine.setVideoEncoderParam(encoderAt(resolution));
        if (plain)
            engine.setBeautyStyle(1, 0, 0, 0);
        else
            engine.setBeautyStyle(1, kBeauty, 3, 3);
        engine.enterRoom(paramsFor(userId), av::AppScene::VideoCall);
        window.resize(1280, 400);
        preview = new QWidget(&window);
        preview->setGeometry(0, 0, 640, 360);
        if (!plain)
            window.show();
    }
    bool start()
    {
        if (!spinUntil([&] { return delegate.entered != 0; }, 10000) || delegate.entered < 0)
            return false;
        engine.setLocalViewFillMode(av::FillMode::Fit);
        engine.startLocalAudio();
        engine.enableAudioVolumeEvaluation(300);
        engine.startLocalPreview(preview);
        return true;
    }
    QWidget *tileOf(const QString &userId)
    {
        auto *tile = new QWidget(&window);
        tile->setGeometry(640, 0, 640, 360);
        tile->show();
        engine.setRemoteViewFillMode(userId, av::FillMode::Fit);
        engine.startRemoteView(userId, tile);
        return tile;
    }

    Delegate delegate;
    av::GstAvEngine engine;
    QWidget window;
    QWidget *preview = nullptr;
};

void BM_EnginePublisher(benchmark::State &state)
{
    const int resolution = int(state.range(0));
    for (auto _ : state) {
        const QString id = QStringLiteral("bench-publisher");
        LiveMember publisher(id, resolution);
        HelperMember watcher(QStringLiteral("bench-watcher"), id);
        if (!publisher.start() || !spinUntil([&] { return watcher.frames() > 10; }, 30000)) {
            state.SkipWithError("the published feed did not arrive");
            return;
        }
        measure(state, {{QStringLiteral("fps_sent"), [&] { return watcher.frames(); }},
                        {QStringLiteral("fps_preview"), [&] { return framesOf(publisher.preview); }}});
        const QString bare = QStringLiteral("publisher %1").arg(resolution);
        if (g_bare.contains(bare))
            state.counters["vs_bare"] = state.counters["cpu_pct"] / g_bare.value(bare);
        publisher.engine.exitRoom();
    }
}

// Argument 1: the host is plain (see LiveMember); its cost over the bare twin's is then what the engine itself adds
// to the same media work (the connection, the mixer, the preview's frames), without beauty and drawing.
void BM_EngineHostWithGuest(benchmark::State &state)
{
    for (auto _ : state) {
        const QString id = QStringLiteral("bench-host");
        LiveMember host(id, av::Resolution640x360, state.range(0) == 1);
        HelperMember guest(QStringLiteral("bench-guest"), id);
        if (!host.start()) {
            state.SkipWithError("cannot enter the room");
            return;
        }
        QWidget *tile = host.tileOf(QStringLiteral("bench-guest"));
        if (!spinUntil([&] { return guest.frames() > 10 && framesOf(tile) > 10; }, 30000)) {
            state.SkipWithError("the feeds did not arrive");
            return;
        }
        measure(state, {{QStringLiteral("fps_sent"), [&] { return guest.frames(); }},
                        {QStringLiteral("fps_shown"), [&] { return framesOf(tile); }}});
        if (g_bare.contains(QStringLiteral("host")))
            state.counters["vs_bare"] = state.counters["cpu_pct"] / g_bare.value(QStringLiteral("host"));
        host.engine.exitRoom();
    }
}

// ---- bare twins -----------------------------------------------------------------------------------------------------

GstElement *launch(const QString &description)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error)
        fprintf(stderr, "bench_av: %s\n", error->message);
    g_clear_error(&error);
    if (pipeline)
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    return pipeline;
}

void stop(GstElement *pipeline)
{
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// The engine's camera and microphone encoding, without the beauty filter, the preview and the connection.
QString barePublisher(QSize size)
{
    return QStringLiteral(
               "videotestsrc is-live=true ! video/x-raw,width=%1,height=%2,framerate=%3/1 ! videoconvert ! "
               "video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 error-resilient=default "
               "threads=1 target-bitrate=%4 ! rtpvp8pay ! fakesink "
               "audiotestsrc is-live=true ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
               "opusenc bitrate=32000 ! rtpopuspay ! fakesink")
        .arg(size.width())
        .arg(size.height())
        .arg(kFps)
        .arg(kBitrateKbps * 1000);
}

// A recorded feed (VP8 + Opus at 640x360) that the bare receiving side decodes in real time.
QString recordedFeed()
{
    const QString path = g_files->filePath(QStringLiteral("feed.mkv"));
    if (QFile::exists(path))
        return path;
    GstElement *pipeline =
        launch(QStringLiteral(
                   "videotestsrc num-buffers=300 ! video/x-raw,width=640,height=360,framerate=15/1 ! videoconvert ! "
                   "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 error-resilient=default threads=1 "
                   "target-bitrate=800000 ! queue ! mux. "
                   "audiotestsrc num-buffers=1000 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=1 ! "
                   "opusenc bitrate=32000 ! queue ! mux. matroskamux name=mux ! filesink location=\"%1\"")
                   .arg(path));
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    stop(pipeline);
    return path;
}

QString bareReceiver()
{
    return QStringLiteral(
               "filesrc location=\"%1\" ! matroskademux name=d "
               "d.video_0 ! queue ! vp8dec ! videoconvert ! video/x-raw,format=BGRx ! appsink sync=true max-buffers=1 "
               "drop=true d.audio_0 ! queue ! opusdec ! audioconvert ! audioresample ! level ! fakesink sync=true")
        .arg(recordedFeed());
}

void BM_BarePublisher(benchmark::State &state)
{
    const int resolution = int(state.range(0));
    for (auto _ : state) {
        GstElement *pipeline = launch(barePublisher(sizeOf(resolution)));
        if (!pipeline) {
            state.SkipWithError("cannot build the pipeline");
            return;
        }
        measure(state);
        g_bare.insert(QStringLiteral("publisher %1").arg(resolution), state.counters["cpu_pct"]);
        stop(pipeline);
    }
}

void BM_BareHostWithGuest(benchmark::State &state)
{
    for (auto _ : state) {
        GstElement *publisher = launch(barePublisher({640, 360}));
        GstElement *receiver = launch(bareReceiver());
        if (!publisher || !receiver) {
            stop(publisher);
            stop(receiver);
            state.SkipWithError("cannot build the pipelines");
            return;
        }
        measure(state);
        g_bare.insert(QStringLiteral("host"), state.counters["cpu_pct"]);
        stop(publisher);
        stop(receiver);
    }
}

// ---- encoder threads ------------------------------------------------------------------------------------------------

// The engine's VP8 settings for the camera (0: 640x360, 1: 1280x720 at 15 fps) and the share (2: 1280x720 at 5 fps),
// encoding a moving picture with the given number of threads; the cheapest count is what the engine uses.
void BM_EncoderThreads(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const bool share = kind == 2;
    const QSize size = kind == 0 ? QSize(640, 360) : QSize(1280, 720);
    const QString encoder =
        (share ? QStringLiteral("vp8enc deadline=1 cpu-used=8 keyframe-max-dist=10 target-bitrate=1000000")
               : QStringLiteral("vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 error-resilient=default "
                                "target-bitrate=%1")
                     .arg(kBitrateKbps * 1000))
        + QStringLiteral(" threads=%1").arg(state.range(1));
    for (auto _ : state) {
        GstElement *pipeline = launch(QStringLiteral("videotestsrc is-live=true pattern=ball ! "
                                                     "video/x-raw,width=%1,height=%2,framerate=%3/1 ! videoconvert ! "
                                                     "video/x-raw,format=I420 ! %4 ! rtpvp8pay ! fakesink")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(share ? 5 : kFps)
                                          .arg(encoder));
        if (!pipeline) {
            state.SkipWithError("cannot build the pipeline");
            return;
        }
        measure(state);
        stop(pipeline);
    }
}

// ---- subscriber ---------------------------------------------------------------------------------------------------

void BM_EngineSubscriber(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<HelperMember>> feeds;
        for (int i = 0; i < count; ++i)
            feeds.push_back(std::make_unique<HelperMember>(QStringLiteral("feed-%1").arg(i)));
        Delegate delegate;
        av::GstAvEngine engine(av::AvEngineOptions{g_servers->roomServer(), false, true, false});
        engine.setDelegate(&delegate);
        QWidget window;
        window.resize(960, 540);
        QList<QWidget *> views;
        for (int i = 0; i < count; ++i) {
            views.append(new QWidget(&window));
            views.last()->setGeometry((i % 3) * 320, (i / 3) * 180, 320, 180);
            engine.startRemoteView(QStringLiteral("feed-%1").arg(i), views.last());
        }
        window.show();
        engine.enterRoom(paramsFor(QStringLiteral("bench-subscriber")), av::AppScene::VideoCall);
        auto allFlowing = [&] {
            return std::all_of(views.cbegin(), views.cend(), [&](QWidget *view) { return framesOf(view) >= 10; });
        };
        if (!spinUntil(allFlowing, 30000)) {
            state.SkipWithError("the feeds did not arrive");
            return;
        }
        measure(state, {{QStringLiteral("fps_per_feed"), [&] {
                             int total = 0;
                             for (QWidget *view : views)
                                 total += framesOf(view);
                             return total;
                         }}});
        state.counters["fps_per_feed"] = state.counters["fps_per_feed"] / count;
        state.counters["cpu_pct_per_feed"] = state.counters["cpu_pct"] / count;
        engine.exitRoom();
    }
}

void BM_BareSubscriber(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QList<GstElement *> pipelines;
        for (int i = 0; i < count; ++i)
            pipelines.append(launch(bareReceiver()));
        measure(state);
        state.counters["cpu_pct_per_feed"] = state.counters["cpu_pct"] / count;
        for (GstElement *pipeline : pipelines)
            stop(pipeline);
    }
}

void beautyArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"level", "height"});
    for (int height : {360, 720})
        for (int level = 0; level <= av::BeautyFilter::kMaxLevel; ++level)
            b->Args({level, height});
}

BENCHMARK(BM_BeautyFilter)->Apply(beautyArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePublisher)
    ->Arg(av::Resolution640x360)
    ->Arg(av::Resolution1280x720)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_EnginePublisher)
    ->Arg(av::Resolution640x360)
    ->Arg(av::Resolution1280x720)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_EncoderThreads)
    ->ArgNames({"kind", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_BareHostWithGuest)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineHostWithGuest)
    ->ArgName("plain")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_BareSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--member") == 0)
        return member(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        fprintf(stderr, "bench_av: no display; windows are drawn off screen (run under xvfb-run -a for xcb)\n");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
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
