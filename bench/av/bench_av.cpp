// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// CPU and memory of the audio/video engine doing what a live does, beside bare GStreamer pipelines doing the same
// media work with the engine's own encoder settings:
// - the beauty filter alone, per frame, at every level at 640x360 and 1280x720 (target: at most 3 and 10 ms);
// - a publisher at 640x360 and at 1280x720, 15 fps, beauty at the console's default (7, whiteness 3, ruddiness 3),
//   its preview shown in a window;
// - a host with one guest on stage: one process publishes (beauty at the default, preview shown) and receives the
//   guest's feed into a tile that is shown. Its bare twin carries the same media over real connections, as the host
//   does: two webrtcbin pipelines in this process (no code of the engine, the engine's encoder settings and generated
//   picture, no beauty, no preview), one sending the camera and microphone, one receiving a feed and decoding it as the
//   engine does (VP8 into frames in memory, Opus into a level meter). Their other ends are webrtcbin pipelines in a
//   helper process: one takes the sent streams and drops them (where the host's media server would forward them), one
//   encodes and sends the feed (the guest). Offer, answer and candidates go between the two processes as lines of text;
//   ICE, DTLS, SRTP, RTCP and the jitter buffers run as in a live, over UDP on 127.0.0.1. Target: at most 1.5 times the
//   bare twin, frames held at 15 per second. The same host once more without beauty and with its window not shown
//   (the engine then receives and decodes the guest's feed but neither converts nor draws its frames: only views on
//   screen get them, fps_shown 0) tells the engine's own cost from that of beauty, conversion and drawing;
// - the VP8 encoder of the camera at both sizes and of the share with 1, 2 and 4 threads (the engine uses the
//   cheapest);
// - one subscriber connection carrying 1, 4 and 9 feeds (target: the cost per feed flat from 4 to 9).
// - engines made and destroyed one after the other in one process, for the memory each leaves behind;
// - a member entering a room where another already publishes, 20 times: the time from entering to the publisher's
//   first picture in its tile (goal: every one under 1 s).
// Other members are helper processes (this program with --member), so only the measured side runs in this process;
// a helper that watches the measured publisher reports the frames it receives, which gives the publisher's real
// frame rate (fps_sent). Run it under a display (xvfb-run -a) so that windows are shown through xcb; without one it
// falls back to off-screen windows. The room is made by the stand-in, as for a live, and every member enters it with
// a signature the stand-in issues for that room and that member.
// Counters: cpu_pct (% of one core over the window), vs_bare (cpu_pct over the bare twin's), fps_sent, fps_preview,
// fps_shown (frames per second drawn in the remote tile), fps_per_feed, cpu_pct_per_feed, rss_mb (resident memory
// at the end), rss_growth_mb, first_picture_ms_min/_median/_max and over_1s (late entries whose first picture took a
// second or more).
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
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Looks every `stepMs`: a time read from it is that precise.
bool spinUntil(const std::function<bool()> &done, int ms, int stepMs = 50)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        spin(stepMs);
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
        view.show(); // the engine converts a stream's frames only for a view on screen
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
        // A plain host's tile is not on screen: the guest's feed is received and decoded, but no frame of it is
        // converted or drawn.
        const bool plain = state.range(0) == 1;
        QWidget *tile = host.tileOf(QStringLiteral("bench-guest"));
        if (!spinUntil([&] { return guest.frames() > 10 && (plain || framesOf(tile) > 10); }, 30000)) {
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

// Resident memory over engines made and destroyed one after the other in one process, each entering the room,
// publishing with its preview shown and leaving (rss_growth_mb: the mean growth per engine after the first).
// BENCH_AV_TRIM=1 hands freed heap back to the system after each engine, which tells memory still in use from heap
// that the allocator keeps for later.
void BM_EngineCycles(benchmark::State &state)
{
    const int cycles = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QList<double> rss;
        for (int i = 0; i < cycles; ++i) {
            {
                LiveMember member(QStringLiteral("bench-cycle"), av::Resolution640x360);
                if (!member.start() || !spinUntil([&] { return framesOf(member.preview) > 10; }, 30000)) {
                    state.SkipWithError("the engine did not publish");
                    return;
                }
                member.engine.exitRoom();
            }
            spin(1000);
            if (!qEnvironmentVariableIsEmpty("BENCH_AV_TRIM"))
                malloc_trim(0);
            rss.append(rssMb());
            if (!qEnvironmentVariableIsEmpty("BENCH_AV_THREADS"))
                fprintf(stderr, "engine %d: rss %.1f MB\n", i + 1, rss.last());
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["rss_mb"] = rss.last();
        state.counters["rss_growth_mb"] = cycles > 1 ? (rss.last() - rss.first()) / (cycles - 1) : 0;
    }
}

// ---- bare twins -----------------------------------------------------------------------------------------------------

// ---- the bare twin's connections ------------------------------------------------------------------------------------

// One end of a bare connection: a webrtcbin in a pipeline of its own with the media around it. A sending end encodes
// the camera and microphone as the engine does and makes the offer; its picture is the engine's generated one (the
// test picture with the member's name and a running clock), so that both encode and decode the same kind of picture; a
// receiving end answers, and decodes what arrives (or drops it). Offer, answer and candidates leave through sendLine as
// "<id> offer|answer <base64 SDP>" and
// "<id> candidate <m-line> <candidate>", and come in through onLine().
class BareConnection {
public:
    enum class Media { Send, Decode, Drop };

    BareConnection(int id, Media media, std::function<void(const QByteArray &)> sendLine)
        : m_id(id), m_media(media), m_sendLine(std::move(sendLine))
    {
        const QString description =
            QStringLiteral("webrtcbin name=w bundle-policy=max-bundle ")
            + (media != Media::Send
                   ? QString()
                   : QStringLiteral(
                         "videotestsrc is-live=true ! video/x-raw,width=640,height=360,framerate=%1/1 ! "
                         "textoverlay text=%3 valignment=top halignment=left font-desc=\"Sans 16\" ! "
                         "clockoverlay valignment=bottom halignment=right time-format=\"%H:%M:%S\" "
                         "font-desc=\"Sans 14\" ! videoconvert ! "
                         "video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 "
                         "error-resilient=default threads=1 target-bitrate=%2 ! rtpvp8pay ! "
                         "application/x-rtp,media=video,encoding-name=VP8,payload=96 ! w. "
                         "audiotestsrc is-live=true ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 "
                         "! "
                         "opusenc bitrate=32000 ! rtpopuspay ! application/x-rtp,media=audio,encoding-name=OPUS,"
                         "payload=111 ! w.")
                         .arg(kFps)
                         .arg(kBitrateKbps * 1000)
                         .arg(id == 0 ? QStringLiteral("bench-host") : QStringLiteral("bench-guest")));
        GError *error = nullptr;
        m_pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error)
            fprintf(stderr, "bench_av: %s\n", error->message);
        g_clear_error(&error);
        if (!m_pipeline)
            return;
        if (!GST_IS_PIPELINE(m_pipeline)) { // a lone webrtcbin comes back as itself
            GstElement *pipeline = gst_pipeline_new(nullptr);
            gst_bin_add(GST_BIN(pipeline), m_pipeline);
            m_pipeline = pipeline;
        }
        m_webrtc = gst_bin_get_by_name(GST_BIN(m_pipeline), "w");
        GstElement *ice = nullptr;
        g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
        if (ice) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
            gst_object_unref(ice);
        }
        if (media == Media::Send)
            g_signal_connect(m_webrtc, "on-negotiation-needed", G_CALLBACK(&BareConnection::onNegotiationNeeded), this);
        else
            g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&BareConnection::onPadAdded), this);
        g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&BareConnection::onIceCandidate), this);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~BareConnection()
    {
        if (!m_pipeline)
            return;
        g_signal_handlers_disconnect_by_data(m_webrtc, this);
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_webrtc);
        gst_object_unref(m_pipeline);
    }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    [[nodiscard]] bool isValid() const { return m_pipeline != nullptr; }
    [[nodiscard]] int id() const { return m_id; }
    // Frames decoded so far (a decoding end).
    [[nodiscard]] int frames() const { return m_frames.load(); }

    void onLine(const QList<QByteArray> &words)
    {
        if (words.size() >= 3 && (words.at(1) == "offer" || words.at(1) == "answer")) {
            GstSDPMessage *sdp = nullptr;
            gst_sdp_message_new_from_text(QByteArray::fromBase64(words.at(2)).constData(), &sdp);
            const bool offer = words.at(1) == "offer";
            GstWebRTCSessionDescription *description =
                gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
            g_signal_emit_by_name(m_webrtc, "set-remote-description", description, nullptr);
            gst_webrtc_session_description_free(description);
            if (offer)
                g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, promiseFor("answer"));
            m_remoteSet = true;
            for (const auto &[mline, candidate] : std::as_const(m_pending))
                addCandidate(mline, candidate);
            m_pending.clear();
        } else if (words.size() >= 4 && words.at(1) == "candidate") {
            const QByteArray candidate = words.mid(3).join(' ');
            if (m_remoteSet)
                addCandidate(words.at(2).toInt(), candidate);
            else
                m_pending.append({words.at(2).toInt(), candidate});
        }
    }

private:
    void addCandidate(int mline, const QByteArray &candidate)
    {
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mline), candidate.constData());
    }

    // Sent from the main loop, in the order they were made: the description before the candidates it brings.
    void post(const QByteArray &line)
    {
        QMetaObject::invokeMethod(
            qApp, [send = m_sendLine, line] { send(line); }, Qt::QueuedConnection);
    }

    GstPromise *promiseFor(const char *kind)
    {
        struct Reply {
            BareConnection *connection;
            const char *kind;
        };
        return gst_promise_new_with_change_func(
            [](GstPromise *promise, gpointer data) {
                const auto *reply = static_cast<Reply *>(data);
                GstWebRTCSessionDescription *description = nullptr;
                if (const GstStructure *s = gst_promise_get_reply(promise))
                    gst_structure_get(s, reply->kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
                gst_promise_unref(promise);
                if (!description)
                    return;
                gchar *text = gst_sdp_message_as_text(description->sdp);
                BareConnection *self = reply->connection;
                self->post(QByteArray::number(self->m_id) + ' ' + reply->kind + ' ' + QByteArray(text).toBase64());
                g_free(text);
                g_signal_emit_by_name(self->m_webrtc, "set-local-description", description, nullptr);
                gst_webrtc_session_description_free(description);
            },
            new Reply{this, kind}, [](gpointer data) { delete static_cast<Reply *>(data); });
    }

    static void onNegotiationNeeded(GstElement *webrtc, gpointer data)
    {
        g_signal_emit_by_name(webrtc, "create-offer", nullptr,
                              static_cast<BareConnection *>(data)->promiseFor("offer"));
    }

    static void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
    {
        auto *self = static_cast<BareConnection *>(data);
        // Host candidates on 127.0.0.1 only, as the engine gathers them for a media server on loopback.
        if (!QByteArray(candidate).contains(" 127.0.0.1 "))
            return;
        self->post(QByteArray::number(self->m_id) + " candidate " + QByteArray::number(mline) + ' ' + candidate);
    }

    static void onPadAdded(GstElement *, GstPad *pad, gpointer data)
    {
        auto *self = static_cast<BareConnection *>(data);
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const gchar *media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
        const bool video = media && qstrcmp(media, "video") == 0;

        gst_caps_unref(caps);
        const char *description =
            self->m_media == Media::Drop ? "fakesink sync=false"
            : video                      ? "queue ! rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=BGRx ! "
                                           "appsink name=frames sync=false max-buffers=1 drop=true"
                    : "queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! level ! fakesink sync=true";
        GstElement *bin = gst_parse_bin_from_description(description, TRUE, nullptr);
        if (!bin)
            return;
        if (GstElement *sink = gst_bin_get_by_name(GST_BIN(bin), "frames")) {
            GstAppSinkCallbacks callbacks{};
            callbacks.new_sample = [](GstAppSink *appsink, gpointer d) {
                if (GstSample *sample = gst_app_sink_pull_sample(appsink))
                    gst_sample_unref(sample);
                ++static_cast<BareConnection *>(d)->m_frames;
                return GST_FLOW_OK;
            };
            gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, self, nullptr);
            gst_object_unref(sink);
        }
        gst_bin_add(GST_BIN(self->m_pipeline), bin);
        gst_element_sync_state_with_parent(bin);
        GstPad *sinkPad = gst_element_get_static_pad(bin, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

    const int m_id;
    const Media m_media;
    const std::function<void(const QByteArray &)> m_sendLine;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    bool m_remoteSet = false;
    QList<std::pair<int, QByteArray>> m_pending;
    std::atomic<int> m_frames{0};
};

// Hands each line to the connection it names.
void dispatch(const QByteArray &line, const std::vector<std::unique_ptr<BareConnection>> &connections)
{
    const QList<QByteArray> words = line.trimmed().split(' ');

    for (const auto &connection : connections)
        if (!words.isEmpty() && words.first().toInt() == connection->id())
            connection->onLine(words);
}

// The helper process of the bare twin: the other ends of its two connections (0 takes the sent streams and drops
// them, 1 sends the guest's feed), talking over standard input and output.
int barePeer(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    av::gst::ensureInit();
    auto write = [](const QByteArray &line) {
        fwrite(line.constData(), 1, size_t(line.size()), stdout);
        fputc('\n', stdout);
        fflush(stdout);
    };
    std::vector<std::unique_ptr<BareConnection>> connections;
    connections.push_back(std::make_unique<BareConnection>(0, BareConnection::Media::Drop, write));
    connections.push_back(std::make_unique<BareConnection>(1, BareConnection::Media::Send, write));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[65536];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit(); // the measured side has gone
            return;
        }
        buffer.append(chunk, n);
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
            dispatch(buffer.left(end), connections);
            buffer.remove(0, end + 1);
        }
    });
    return app.exec();
}

// The measured side of the bare twin: sends the camera and microphone on connection 0 and decodes the feed that
// arrives on connection 1, with the helper process at the other ends.
class BareHost {
public:
    BareHost()
    {
        m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_helper, &QProcess::readyReadStandardOutput, [this] {
            while (m_helper.canReadLine())
                dispatch(m_helper.readLine(), m_connections);
        });
        m_helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-peer")});
        auto write = [this](const QByteArray &line) { m_helper.write(line + '\n'); };
        m_connections.push_back(std::make_unique<BareConnection>(0, BareConnection::Media::Send, write));
        m_connections.push_back(std::make_unique<BareConnection>(1, BareConnection::Media::Decode, write));
    }
    ~BareHost()
    {
        m_connections.clear();
        m_helper.closeWriteChannel();
        if (!m_helper.waitForFinished(3000))
            m_helper.kill();
        m_helper.waitForFinished(3000);
    }
    [[nodiscard]] bool isValid() const
    {
        return std::all_of(m_connections.cbegin(), m_connections.cend(), [](const auto &c) { return c->isValid(); });
    }
    [[nodiscard]] int framesReceived() const { return m_connections.at(1)->frames(); }

private:
    QProcess m_helper;
    std::vector<std::unique_ptr<BareConnection>> m_connections;
};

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
        BareHost host;
        if (!host.isValid() || !spinUntil([&] { return host.framesReceived() > 10; }, 30000)) {
            state.SkipWithError("the bare connections carry no feed");
            return;
        }
        measure(state, {{QStringLiteral("fps_shown"), [&] { return host.framesReceived(); }}});
        g_bare.insert(QStringLiteral("host"), state.counters["cpu_pct"]);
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

// ---- a late member's first picture
// -----------------------------------------------------------------------------------

// Each entry is a new engine, as a member's console makes one when it opens a live that is on air; its tile is on
// screen before it enters (the console shows the wall first). BENCH_AV_JOINS=1 prints every entry's time.
void BM_LateJoinFirstPicture(benchmark::State &state)
{
    const int joins = int(state.range(0));
    const QString presenter = QStringLiteral("bench-presenter");
    for (auto _ : state) {
        HelperMember publisher(presenter);
        auto firstPicture = [&](int timeoutMs) -> qint64 {
            Delegate delegate;
            av::GstAvEngine engine(av::AvEngineOptions{g_servers->roomServer(), false, true, false});
            engine.setDelegate(&delegate);
            QWidget window;
            window.resize(640, 360);
            auto *tile = new QWidget(&window);
            tile->setGeometry(0, 0, 640, 360);
            engine.setRemoteViewFillMode(presenter, av::FillMode::Fit);
            engine.startRemoteView(presenter, tile);
            window.show();
            QElapsedTimer clock;
            clock.start();
            engine.enterRoom(paramsFor(QStringLiteral("bench-late")), av::AppScene::VideoCall);
            const bool shown = spinUntil([&] { return framesOf(tile) > 0; }, timeoutMs, 5);
            const qint64 ms = shown ? clock.elapsed() : -1;
            engine.exitRoom();
            return ms;
        };
        // The presenter is publishing once a first member sees it (not counted).
        if (firstPicture(30000) < 0) {
            state.SkipWithError("the presenter's feed did not arrive");
            return;
        }
        QList<qint64> times;
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < joins; ++i) {
            spin(500); // the last member has left the media server
            const qint64 ms = firstPicture(10000);
            if (ms < 0) {
                state.SkipWithError("a late member saw no picture within 10 s");
                return;
            }
            times.append(ms);
            if (!qEnvironmentVariableIsEmpty("BENCH_AV_JOINS"))
                fprintf(stderr, "entry %d: first picture after %lld ms\n", i + 1, static_cast<long long>(ms));
        }
        state.SetIterationTime(total.elapsed() / 1000.0);
        std::sort(times.begin(), times.end());
        state.counters["first_picture_ms_min"] = double(times.first());
        state.counters["first_picture_ms_median"] = double(times.at(times.size() / 2));
        state.counters["first_picture_ms_max"] = double(times.last());
        state.counters["over_1s"] =
            double(std::count_if(times.cbegin(), times.cend(), [](qint64 ms) { return ms >= 1000; }));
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
BENCHMARK(BM_EngineCycles)->Arg(6)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EngineSubscriber)->Arg(1)->Arg(4)->Arg(9)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LateJoinFirstPicture)->ArgName("joins")->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--member") == 0)
        return member(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--bare-peer") == 0)
        return barePeer(argc, argv);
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
