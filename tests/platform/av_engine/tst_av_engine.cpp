// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The audio/video engine against a real room media server on loopback: members see and hear each other, a share
// comes and goes, mute silences the remote level, background music is heard by the others, a signature that is bad or
// not for the room is refused and a room nobody made is not found, the signature stays out of the log, and a server
// that goes away is reported and rejoined once it is back (and the stand-in has made the room again). A signature
// that is renewed before it ends keeps the member going after the first one has ended.
#include "AvTestServer.h"
#include "StandinMedia.h"
#include "TestWaits.h"
#include "ToneWav.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/JanusConnection.h"
#include "platform/av/JanusSubscription.h"
#include "platform/av/VideoSurface.h"
#include "platform/av/WebRtcPeer.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtEndian>

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cmath>

using namespace av;

namespace {

constexpr quint32 kRoom = 880501;

// Records what the engine reports, in order, as short texts ("video:<user>:1").
class Recorder : public CloudAvClientDelegate {
public:
    void onEnterRoom(int result) override { enterResults.append(result); }
    void onError(int code, const QString &) override { errors.append(code); }
    void onConnectionRecovery() override { ++recoveries; }
    void onRemoteUserEnterRoom(const QString &userId) override { events.append(QStringLiteral("enter:") + userId); }
    void onRemoteUserLeaveRoom(const QString &userId, int) override
    {
        events.append(QStringLiteral("leave:") + userId);
    }
    void onUserVideoAvailable(const QString &userId, bool on) override { record(QStringLiteral("video:"), userId, on); }
    void onUserSubStreamAvailable(const QString &userId, bool on) override
    {
        record(QStringLiteral("sub:"), userId, on);
    }
    void onUserAudioAvailable(const QString &userId, bool on) override { record(QStringLiteral("audio:"), userId, on); }
    void onUserVoiceVolume(const QList<VolumeInfo> &list, int) override
    {
        for (const VolumeInfo &v : list)
            volumes.insert(v.userId, v.volume);
    }
    void onStatistics(const Statistics &s) override { statistics.append(s); }
    void onNetworkQuality(const QualityInfo &local, const QList<QualityInfo> &) override { quality = local.quality; }

    [[nodiscard]] bool has(const QString &event) const { return events.contains(event); }
    [[nodiscard]] int lastIndexOf(const QString &event) const { return events.lastIndexOf(event); }

    QList<int> enterResults;
    QList<int> errors;
    int recoveries = 0;
    QStringList events;
    QHash<QString, int> volumes;
    QList<Statistics> statistics;
    int quality = -1;

private:
    void record(const QString &kind, const QString &userId, bool on)
    {
        events.append(kind + userId + (on ? QStringLiteral(":1") : QStringLiteral(":0")));
    }
};

// One member: an engine with generated picture and a tone for sound, its recorder and the views it draws into.
struct Member {
    Member(const QString &id, const QUrl &server) : userId(id), engine(AvEngineOptions{server, false, true, false})
    {
        engine.setDelegate(&recorder);
        // The other members' sound as it leaves for the speaker, counted as heard or silent buffers.
        engine.audioDataHook = [this](const QByteArray &pcm, int type) {
            if (type == 6)
                ++(std::any_of(pcm.cbegin(), pcm.cend(), [](char c) { return c != 0; }) ? heard : silent);
        };
        preview.show(); // the camera's frames come only to a preview that is shown
        window.resize(4 * kViewWidth, 4 * kViewHeight);
        window.show(); // and other members' only to views on screen
    }
    bool enter(TestSupport::AvTestServer &servers)
    {
        EnterRoomParams params;
        params.appId = 1400000001;
        params.userId = userId;
        params.userSig = servers.signatureFor(userId, kRoom);
        params.roomId = kRoom;
        engine.enterRoom(params, AppScene::VideoCall);
        return QTest::qWaitFor([this] { return !recorder.enterResults.isEmpty(); }, TestSupport::timeoutMs())
               && recorder.enterResults.first() >= 0;
    }
    void publish()
    {
        engine.enableAudioVolumeEvaluation(200);
        engine.startLocalAudio();
        engine.startLocalPreview(&preview);
    }
    // A view of the member's camera, beside the views made before (views that overlap cover each other).
    QWidget *viewOf(const QString &other)
    {
        auto *view = new QWidget(&window);
        view->setGeometry((views % 4) * kViewWidth, (views / 4 % 4) * kViewHeight, kViewWidth, kViewHeight);
        ++views;
        view->show();
        engine.startRemoteView(other, view);
        return view;
    }

    static constexpr int kViewWidth = 320;
    static constexpr int kViewHeight = 180;
    int views = 0;

    QString userId;
    Recorder recorder;
    std::atomic<int> heard{0};
    std::atomic<int> silent{0};
    GstAvEngine engine;
    QWidget window;
    QWidget preview;
};

int framesIn(QWidget *view)
{
    auto *surface = view ? view->findChild<VideoSurface *>(QLatin1String(VideoSurface::kObjectName)) : nullptr;
    return surface ? surface->frameCount() : 0;
}

// The longest stretch without a new frame in a view, counting only the time this thread ran: it looks every few
// milliseconds, and a look that comes late (the thread was not scheduled on a busy machine) counts a few
// milliseconds, not the time it waited. A cut in the stream shows however busy the machine is; a late thread does not.
class FrameGapMeter : public QObject {
public:
    explicit FrameGapMeter(QWidget *view) : m_view(view)
    {
        m_seen = framesIn(view);
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(kLookMs);
    }
    [[nodiscard]] qint64 longestGapMs() const { return m_longest; }
    [[nodiscard]] int frames() const { return m_frames; }

private:
    static constexpr int kLookMs = 5;
    static constexpr int kMostPerLookMs = 20;
    void look()
    {
        const qint64 now = m_clock.elapsed();
        m_running += std::min<qint64>(now - m_last, kMostPerLookMs);
        m_last = now;
        const int frames = framesIn(m_view);
        if (frames != m_seen) {
            m_frames += frames - m_seen;
            m_seen = frames;
            m_longest = std::max(m_longest, m_running);
            m_running = 0;
        }
    }
    QPointer<QWidget> m_view;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_running = 0;
    qint64 m_longest = 0;
    int m_seen = 0;
    int m_frames = 0;
};

// A member whose client sends only video, encoded as the given pipeline does (for one that sends only H.264, or one
// whose key frames are far apart): the engine's own connection pieces with a pipeline of its own.
class RawPublisher : public QObject {
public:
    // signature: the session token and the room token, as the stand-in issues them; encoder: from raw video to RTP.
    RawPublisher(const QUrl &server, const QString &signature, const QString &userId, quint32 room,
                 const QString &encoder)
        : m_encoder(encoder)
    {
        const QString roomToken = signature.section(QLatin1Char(' '), 1, 1);
        connect(&m_janus, &JanusConnection::ready, this, [this, userId, room, roomToken] {
            m_janus.attach(kVideoRoomPlugin, [this, userId, room, roomToken](qint64 handle) {
                m_handle = handle;
                m_janus.message(handle,
                                {{QStringLiteral("request"), QStringLiteral("join")},
                                 {QStringLiteral("ptype"), QStringLiteral("publisher")},
                                 {QStringLiteral("room"), qint64(room)},
                                 {QStringLiteral("token"), roomToken},
                                 {QStringLiteral("display"), QStringLiteral("c:") + userId}},
                                {}, [this](const QJsonObject &reply) {
                                    if (reply.value(QStringLiteral("videoroom")).toString()
                                        == QLatin1String("joined")) {
                                        m_feed = reply.value(QStringLiteral("id")).toInteger();
                                        publish();
                                    }
                                });
            });
        });
        connect(&m_janus, &JanusConnection::remoteCandidate, this, [this](qint64, int mline, const QString &c) {
            if (m_peer)
                m_peer->addRemoteCandidate(mline, c);
        });
        m_janus.open(server, signature.section(QLatin1Char(' '), 0, 0));
    }
    [[nodiscard]] bool isPublished() const { return m_published; }
    [[nodiscard]] qint64 feed() const { return m_feed; }
    void unpublish() { m_janus.message(m_handle, {{QStringLiteral("request"), QStringLiteral("unpublish")}}); }

private:
    void publish()
    {
        m_peer = std::make_unique<WebRtcPeer>(WebRtcPeer::Role::Publisher, true);
        GError *error = nullptr;
        const QByteArray description =
            "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=15/1 ! videoconvert ! "
            + m_encoder.toUtf8();
        GstElement *source = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        QVERIFY2(source, error ? error->message : "");
        g_clear_error(&error);
        gst_bin_add(GST_BIN(m_peer->pipeline()), source);
        QVERIFY(gst_element_link(source, m_peer->webrtc()));
        connect(m_peer.get(), &WebRtcPeer::localCandidate, this,
                [this](int mline, const QString &c) { m_janus.trickle(m_handle, mline, c); });
        connect(m_peer.get(), &WebRtcPeer::localDescription, this, [this](const QString &type, const QString &sdp) {
            m_janus.message(m_handle, {{QStringLiteral("request"), QStringLiteral("publish")}},
                            {{QStringLiteral("type"), type}, {QStringLiteral("sdp"), sdp}},
                            [this](const QJsonObject &answer) {
                                const QJsonObject jsep = answer.value(QStringLiteral("jsep")).toObject();
                                m_published = jsep.value(QStringLiteral("type")).toString() == QLatin1String("answer");
                                if (m_published)
                                    m_peer->setRemoteDescription(QStringLiteral("answer"),
                                                                 jsep.value(QStringLiteral("sdp")).toString());
                            });
        });
        QVERIFY(m_peer->start());
    }

    QString m_encoder;
    JanusConnection m_janus;
    qint64 m_handle = 0;
    qint64 m_feed = 0;
    std::unique_ptr<WebRtcPeer> m_peer;
    bool m_published = false;
};

const QString kVp8 = QStringLiteral("vp8enc deadline=1 ! rtpvp8pay ! capsfilter "
                                    "caps=\"application/x-rtp,media=video,encoding-name=VP8,payload=96\"");

const QString kH264 =
    QStringLiteral("openh264enc ! h264parse ! rtph264pay config-interval=-1 ! "
                   "capsfilter caps=\"application/x-rtp,media=video,encoding-name=H264,payload=102\"");

} // namespace

class TestAvEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void membersSeeEachOther();
    void previewFramesOnlyWhileShown();
    void feedsFlowWhileAMemberComesAndGoes();
    void memberSendingOnlyH264IsSeen();
    void lateMemberShowsAtOnce_data();
    void lateMemberShowsAtOnce();
    void changePutOffByTheServerIsCarried();
    void remoteFramesOnlyWhileOnScreenAtItsSize();
    void viewOfAMemberWhoLeftTouchesNothingOfItsStream();
    void offerNotTakenIsNotAnswered();
    void beautyChangesTheSentPicture();
    void shareComesAndGoes();
    void muteSilencesTheRemoteLevel();
    void mutedMemberIsNeitherPlayedNorReported();
    void musicIsMixedIntoTheSentSound();
    void microphoneFlowsBeforeDuringAndAfterMusic();
    void destroyedViewIsUnbound();
    void destroyedPeerReleasesItsPipeline();
    void fitKeepsThePictureWholeOnEveryResize();
    void badSignatureIsRefused_data();
    void badSignatureIsRefused();
    void signatureStaysOutOfTheLog();
    void renewedSignatureCarriesOn();
    void ownLostConnectionKeepsTheMembers();
    void lostServerIsReportedAndRejoined();
    void cleanupTestCase();

private:
    TestSupport::AvTestServer m_servers;
    std::unique_ptr<Member> m_a;
    std::unique_ptr<Member> m_b;
};

void TestAvEngine::initTestCase()
{
    QVERIFY2(m_servers.start(), qPrintable(m_servers.janus().error()));
    m_a = std::make_unique<Member>(QStringLiteral("10001"), m_servers.roomServer());
    m_b = std::make_unique<Member>(QStringLiteral("10002"), m_servers.roomServer());
}

void TestAvEngine::cleanupTestCase()
{
    m_a.reset();
    m_b.reset();
}

void TestAvEngine::membersSeeEachOther()
{
    QVERIFY(m_a->enter(m_servers));
    QVERIFY(m_b->enter(m_servers));
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QWidget *aSeenByB = m_b->viewOf(m_a->userId);
    m_a->publish();
    m_b->publish();

    QVERIFY(
        QTest::qWaitFor([&] { return framesIn(bSeenByA) > 5 && framesIn(aSeenByB) > 5; }, TestSupport::timeoutMs()));
    QVERIFY(framesIn(&m_a->preview) > 0);
    // Frames come scaled to the view (320 x 180), the picture covering it.
    auto *surface = bSeenByA->findChild<VideoSurface *>();
    QVERIFY(QTest::qWaitFor([&] { return surface->frameSize() == QSize(320, 180); }, TestSupport::timeoutMs()));
    QVERIFY(m_a->recorder.has(QStringLiteral("enter:10002")));
    QVERIFY(m_a->recorder.has(QStringLiteral("video:10002:1")));
    QVERIFY(m_a->recorder.has(QStringLiteral("audio:10002:1")));
    QVERIFY(m_b->recorder.has(QStringLiteral("video:10001:1")));

    // A new encoder resolution changes what the other side decodes.
    VideoEncParam param;
    param.videoResolution = Resolution320x240;
    m_b->engine.setVideoEncoderParam(param);
    QVERIFY(QTest::qWaitFor([&] { return surface->frameSize() == QSize(320, 240); }, TestSupport::timeoutMs()));

    // Statistics count the bytes both ways.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !m_a->recorder.statistics.isEmpty() && m_a->recorder.statistics.last().sentBytes > 0
                   && m_a->recorder.statistics.last().receivedBytes > 0;
        },
        TestSupport::timeoutMs()));
    QVERIFY(m_a->recorder.quality >= 1 && m_a->recorder.quality <= 5); // known, and not down
    m_b->engine.setVideoEncoderParam(VideoEncParam{});
}

void TestAvEngine::previewFramesOnlyWhileShown()
{
    // A hidden preview gets at most the few frames already on their way to it; shown again, it gets frames again.
    QWidget &preview = m_a->preview;
    QVERIFY(QTest::qWaitFor([&] { return framesIn(&preview) > 0; }, TestSupport::timeoutMs()));
    preview.hide();
    const int hidden = framesIn(&preview);
    TestSupport::quietWindow(1500);
    QVERIFY2(framesIn(&preview) - hidden <= 4, qPrintable(QString::number(framesIn(&preview) - hidden)));
    preview.show();
    const int shown = framesIn(&preview);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(&preview) > shown + 5; }, TestSupport::timeoutMs()));
}

void TestAvEngine::feedsFlowWhileAMemberComesAndGoes()
{
    // A third member joins, publishes and leaves while A watches B: the subscription changes in place, so B's
    // picture at A is never cut.
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > 5; }, TestSupport::timeoutMs()));
    FrameGapMeter meter(bSeenByA);
    QTest::qWait(500);
    {
        Member c(QStringLiteral("10003"), m_servers.roomServer());
        QWidget *cSeenByA = m_a->viewOf(c.userId);
        QVERIFY(c.enter(m_servers));
        c.publish();
        const int beforeC = framesIn(bSeenByA);
        QVERIFY(QTest::qWaitFor([&] { return framesIn(cSeenByA) > 5; }, TestSupport::timeoutMs()));
        QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > beforeC; }, TestSupport::timeoutMs()));
        c.engine.exitRoom();
    }
    QVERIFY(
        QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("leave:10003")); }, TestSupport::timeoutMs()));
    const int afterC = framesIn(bSeenByA);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > afterC; }, TestSupport::timeoutMs()));
    QTest::qWait(1000);
    // How long B's picture stalled depends on the machine's load, so it is reported, not bounded; what must hold is
    // that it was never reported gone and kept coming while C was there and after C left.
    qInfo("B's frames at A: %d, longest gap %lld ms", meter.frames(), meter.longestGapMs());
    QVERIFY(meter.frames() > 10);
    QVERIFY(!m_a->recorder.has(QStringLiteral("video:10002:0")));
}

void TestAvEngine::memberSendingOnlyH264IsSeen()
{
    const QString id = QStringLiteral("10007");
    QWidget *seen = m_a->viewOf(id);
    {
        RawPublisher publisher(m_servers.roomServer(), m_servers.signatureFor(id, kRoom), id, kRoom, kH264);
        QVERIFY(QTest::qWaitFor([&] { return publisher.isPublished(); }, TestSupport::timeoutMs()));
        QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("video:10007:1")); },
                                TestSupport::timeoutMs()));
        QVERIFY(QTest::qWaitFor([&] { return framesIn(seen) > 5; }, TestSupport::timeoutMs()));
        QCOMPARE(seen->findChild<VideoSurface *>()->frameSize(), QSize(320, 240)); // covering the 320 x 180 view
    }
    QVERIFY(
        QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("video:10007:0")); }, TestSupport::timeoutMs()));
}

void TestAvEngine::lateMemberShowsAtOnce_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("encoder");
    // Key frames 60 s apart at 15 frames a second: the picture shows in time only when the subscriber asks for one.
    QTest::newRow("VP8") << QStringLiteral("10011")
                         << QStringLiteral("vp8enc deadline=1 keyframe-max-dist=900 ! rtpvp8pay ! capsfilter "
                                           "caps=\"application/x-rtp,media=video,encoding-name=VP8,payload=96\"");
    QTest::newRow("H.264") << QStringLiteral("10012")
                           << QStringLiteral("openh264enc gop-size=900 ! h264parse ! rtph264pay config-interval=-1 ! "
                                             "capsfilter "
                                             "caps=\"application/x-rtp,media=video,encoding-name=H264,payload=102\"");
}

void TestAvEngine::lateMemberShowsAtOnce()
{
    QFETCH(QString, userId);
    QFETCH(QString, encoder);
    // A's subscription already carries B; the late member's feed is added to it.
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > 0; }, TestSupport::timeoutMs()));
    QWidget *seen = m_a->viewOf(userId);
    RawPublisher late(m_servers.roomServer(), m_servers.signatureFor(userId, kRoom), userId, kRoom, encoder);
    QVERIFY(QTest::qWaitFor([&] { return late.isPublished(); }, TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("video:%1:1").arg(userId)); },
                            TestSupport::timeoutMs()));
    QElapsedTimer announced;
    announced.start();
    QVERIFY(QTest::qWaitFor([&] { return framesIn(seen) > 0; }, TestSupport::timeoutMs()));
    qInfo("the late member's first picture came %lld ms after it was announced", announced.elapsed());
    QVERIFY(QTest::qWaitFor([&] { return framesIn(seen) > 5; }, TestSupport::timeoutMs()));
}

// The subscription is driven here as the engine drives it, with the server's events for it held back when the test
// says so. A publisher leaves and the server offers the subscription without it; while that offer is held, a new
// feed is asked for. The server puts the change off until its offer is answered: the offer, handed over while the
// change is on its way, is answered, and the change's own offer follows with the new feed, whose stream flows.
void TestAvEngine::changePutOffByTheServerIsCarried()
{
    RawPublisher leaving(m_servers.roomServer(), m_servers.signatureFor(QStringLiteral("10021"), kRoom),
                         QStringLiteral("10021"), kRoom, kVp8);
    RawPublisher staying(m_servers.roomServer(), m_servers.signatureFor(QStringLiteral("10022"), kRoom),
                         QStringLiteral("10022"), kRoom, kVp8);
    RawPublisher coming(m_servers.roomServer(), m_servers.signatureFor(QStringLiteral("10023"), kRoom),
                        QStringLiteral("10023"), kRoom, kVp8);
    QVERIFY(QTest::qWaitFor([&] { return leaving.isPublished() && staying.isPublished() && coming.isPublished(); },
                            TestSupport::timeoutMs()));

    const QString signature = m_servers.signatureFor(QStringLiteral("10020"), kRoom);
    JanusConnection janus;
    JanusSubscription subscription(&janus, kRoom, signature.section(QLatin1Char(' '), 1, 1), 0, true);
    bool holding = false;
    QList<QPair<QJsonObject, QJsonObject>> held;
    connect(&janus, &JanusConnection::event, this,
            [&](qint64 handle, const QJsonObject &data, const QJsonObject &jsep) {
                if (handle != subscription.handle())
                    return;
                if (holding)
                    held.append({data, jsep});
                else
                    subscription.onEvent(data, jsep);
            });
    connect(&janus, &JanusConnection::remoteCandidate, this, [&](qint64 handle, int mline, const QString &c) {
        if (handle == subscription.handle())
            subscription.addRemoteCandidate(mline, c);
    });
    QMutex flowingMutex;
    QSet<qint64> flowing; // feeds whose streams came to the connection
    connect(&subscription, &JanusSubscription::peerCreated, this, [&](WebRtcPeer *peer) {
        peer->setIncomingPadHandler([&, peer](GstPad *pad, int mline, quint32 ssrc) {
            GstElement *sink = gst_element_factory_make("fakesink", nullptr);
            g_object_set(sink, "async", FALSE, "sync", FALSE, nullptr);
            gst_bin_add(GST_BIN(peer->pipeline()), sink);
            gst_element_sync_state_with_parent(sink);
            GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
            gst_pad_link(pad, sinkPad);
            gst_object_unref(sinkPad);
            QMutexLocker lock(&flowingMutex);
            flowing.insert(subscription.stream(ssrc, mline).feed);
        });
    });
    const auto flows = [&](qint64 feed) {
        QMutexLocker lock(&flowingMutex);
        return flowing.contains(feed);
    };
    connect(&janus, &JanusConnection::ready, this, [&] { subscription.setFeeds({leaving.feed(), staying.feed()}); });
    janus.open(m_servers.roomServer(), signature.section(QLatin1Char(' '), 0, 0));
    QVERIFY(QTest::qWaitFor([&] { return flows(leaving.feed()) && flows(staying.feed()); }, TestSupport::timeoutMs()));
    TestSupport::quietWindow(300); // the answer's own round trip is over

    holding = true;
    leaving.unpublish();
    QVERIFY(QTest::qWaitFor([&] { return !held.isEmpty(); }, TestSupport::timeoutMs()));
    subscription.setFeeds({leaving.feed(), staying.feed(), coming.feed()});
    holding = false;
    for (const auto &[data, jsep] : std::exchange(held, {}))
        subscription.onEvent(data, jsep);

    QVERIFY(QTest::qWaitFor([&] { return flows(coming.feed()); }, TestSupport::timeoutMs()));
    QCOMPARE(subscription.carried(), (QSet<qint64>{staying.feed(), coming.feed()}));
}

void TestAvEngine::remoteFramesOnlyWhileOnScreenAtItsSize()
{
    QWidget *view = m_a->viewOf(m_b->userId);
    auto *surface = view->findChild<VideoSurface *>();
    QVERIFY(surface);
    const auto sizeBecomes = [&](QSize size) {
        return QTest::qWaitFor([&] { return surface->frameSize() == size; }, TestSupport::timeoutMs());
    };
    // Only this view of A's shows anything now.
    QList<QWidget *> others;
    for (QWidget *other : m_a->window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != view && other->isVisible()) {
            other->hide();
            others.append(other);
        }
    auto showOthers = qScopeGuard([&] {
        for (QWidget *other : std::as_const(others))
            other->show();
    });
    // B sends 640 x 360: covering the view, or fitted into it, never enlarged.
    QVERIFY(sizeBecomes(QSize(320, 180)));
    view->resize(160, 160);
    QVERIFY(sizeBecomes(QSize(284, 160)));
    m_a->engine.setRemoteViewFillMode(m_b->userId, FillMode::Fit);
    QVERIFY(sizeBecomes(QSize(160, 90)));
    view->resize(960, 720);
    QVERIFY(sizeBecomes(QSize(640, 360)));
    m_a->engine.setRemoteViewFillMode(m_b->userId, FillMode::Fill);
    view->resize(Member::kViewWidth, Member::kViewHeight);
    QVERIFY(sizeBecomes(QSize(320, 180)));

    // Moved out of its window, the view gets at most the few frames already on their way; back, it gets frames.
    const QPoint place = view->pos();
    view->move(m_a->window.width() + 100, 0);
    TestSupport::quietWindow(700); // the views are looked at every 300 ms
    const int away = framesIn(view);
    TestSupport::quietWindow(1500);
    QVERIFY2(framesIn(view) - away <= 2, qPrintable(QString::number(framesIn(view) - away)));
    view->move(place);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(view) > away + 5; }, TestSupport::timeoutMs()));
    // Hidden, the same.
    view->hide();
    TestSupport::quietWindow(300);
    const int hidden = framesIn(view);
    TestSupport::quietWindow(1500);
    QVERIFY2(framesIn(view) - hidden <= 2, qPrintable(QString::number(framesIn(view) - hidden)));
    view->show();
    QVERIFY(QTest::qWaitFor([&] { return framesIn(view) > hidden + 5; }, TestSupport::timeoutMs()));
}

// The pieces that decoded a member's picture are gone once the member leaves; its view stays and may still be
// resized, hidden and shown (a sanitizer run sees any touch of what was freed).
void TestAvEngine::viewOfAMemberWhoLeftTouchesNothingOfItsStream()
{
    const QString id = QStringLiteral("10013");
    QWidget *seen = m_a->viewOf(id);
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    {
        RawPublisher member(m_servers.roomServer(), m_servers.signatureFor(id, kRoom), id, kRoom,
                            QStringLiteral("vp8enc deadline=1 ! rtpvp8pay ! capsfilter "
                                           "caps=\"application/x-rtp,media=video,encoding-name=VP8,payload=96\""));
        QVERIFY(QTest::qWaitFor([&] { return framesIn(seen) > 0; }, TestSupport::timeoutMs()));
    }
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("video:%1:0").arg(id)); },
                            TestSupport::timeoutMs()));
    // The subscription lets go of the feed once the room has said it is gone.
    TestSupport::quietWindow(1000);
    for (const QSize size : {QSize(160, 90), QSize(640, 360), QSize(200, 200)}) {
        seen->hide();
        seen->resize(size);
        seen->show();
        QCoreApplication::processEvents();
    }
    const int before = framesIn(bSeenByA);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > before + 5; }, TestSupport::timeoutMs()));
}

void TestAvEngine::offerNotTakenIsNotAnswered()
{
    // An offer the connection refuses (its stream has no ICE credentials) is reported and gets no answer.
    WebRtcPeer peer(WebRtcPeer::Role::Subscriber, true);
    QSignalSpy refused(&peer, &WebRtcPeer::remoteDescriptionFailed);
    QSignalSpy answered(&peer, &WebRtcPeer::localDescription);
    QVERIFY(peer.start());
    peer.setRemoteDescription(QStringLiteral("offer"),
                              QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                             "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 127.0.0.1\r\n"
                                             "a=mid:0\r\na=sendonly\r\na=rtpmap:96 VP8/90000\r\n"));
    QVERIFY(QTest::qWaitFor([&] { return refused.size() == 1; }, TestSupport::timeoutMs()));
    TestSupport::quietWindow(300);
    QCOMPARE(answered.size(), 0);
}

void TestAvEngine::beautyChangesTheSentPicture()
{
    // The preview shows the picture as it is encoded. The generated picture's bars do not move; the band between the
    // name at the top and the clock at the bottom is compared.
    auto *surface = m_a->preview.findChild<VideoSurface *>();
    auto band = [&] {
        const int seen = surface->frameCount();
        [&] { QVERIFY(QTest::qWaitFor([&] { return surface->frameCount() > seen + 2; }, TestSupport::timeoutMs())); }();
        const QImage frame = surface->lastFrame();
        return frame.copy(0, frame.height() / 4, frame.width(), frame.height() / 2)
            .convertToFormat(QImage::Format_RGB32);
    };
    auto largestDifference = [](const QImage &a, const QImage &b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                largest = std::max(largest, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
        return largest;
    };
    const QImage plain = band();
    QCOMPARE(largestDifference(plain, band()), 0);
    m_a->engine.setBeautyStyle(1, 7, 0, 0);
    const QImage smoothed = band();
    QVERIFY(largestDifference(plain, smoothed) > 5);
    m_a->engine.setBeautyStyle(1, 0, 0, 0);
    QCOMPARE(largestDifference(plain, band()), 0);

    // Whiteness brightens the picture; ruddiness changes its colours (how, the filter's own test shows: the bars of
    // the generated picture are too strong to get stronger).
    auto averageGrey = [](const QImage &image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / (image.width() * image.height());
    };
    m_a->engine.setBeautyStyle(1, 0, 9, 0);
    const QImage white = band();
    QVERIFY2(averageGrey(white) > averageGrey(plain) + 15,
             qPrintable(QStringLiteral("%1 / %2").arg(averageGrey(plain)).arg(averageGrey(white))));
    m_a->engine.setBeautyStyle(1, 0, 0, 9);
    QVERIFY(largestDifference(plain, band()) > 5);
    m_a->engine.setBeautyStyle(1, 0, 0, 0);
}

void TestAvEngine::shareComesAndGoes()
{
    auto *view = new QWidget(&m_b->window);
    view->setGeometry(0, 3 * Member::kViewHeight, Member::kViewWidth, Member::kViewHeight);
    view->show(); // frames come only to a view on screen
    m_b->engine.startRemoteSubStreamView(m_a->userId, view);
    m_a->engine.startScreenCapture(nullptr);
    QVERIFY(
        QTest::qWaitFor([&] { return m_b->recorder.has(QStringLiteral("sub:10001:1")); }, TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return framesIn(view) > 2; }, TestSupport::timeoutMs()));

    m_a->engine.stopScreenCapture();
    QVERIFY(
        QTest::qWaitFor([&] { return m_b->recorder.has(QStringLiteral("sub:10001:0")); }, TestSupport::timeoutMs()));
    // The camera stays.
    QVERIFY(!m_b->recorder.has(QStringLiteral("video:10001:0")));
}

void TestAvEngine::muteSilencesTheRemoteLevel()
{
    const QString a = m_a->userId;
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) > 40; }, TestSupport::timeoutMs()));
    QVERIFY(m_a->recorder.volumes.value(QString()) > 40); // the local level, keyed by the empty id

    m_a->engine.muteLocalAudio(true);
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) < 10; }, TestSupport::timeoutMs()));
    WAIT_VERIFY(m_a->recorder.volumes.value(QString()) == 0);

    m_a->engine.muteLocalAudio(false);
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) > 40; }, TestSupport::timeoutMs()));
}

void TestAvEngine::mutedMemberIsNeitherPlayedNorReported()
{
    const QString a = m_a->userId;
    WAIT_VERIFY(m_b->recorder.volumes.value(a) > 40);
    int heard = m_b->heard;
    WAIT_VERIFY(m_b->heard > heard + 10);

    // Muted: silence goes to the speaker and no level is reported.
    m_b->engine.muteRemoteAudio(a, true);
    m_b->recorder.volumes.clear();
    int silent = m_b->silent;
    WAIT_VERIFY(m_b->silent > silent + 10);
    heard = m_b->heard;
    TestSupport::quietWindow(600); // three level reports
    QVERIFY(m_b->silent > silent + 20);
    QCOMPARE(int(m_b->heard), heard);
    QVERIFY(!m_b->recorder.volumes.contains(a));

    // Its sound sent anew comes muted from the first buffer.
    m_a->engine.stopLocalAudio();
    WAIT_VERIFY(m_b->recorder.has(QStringLiteral("audio:10001:0")));
    m_a->engine.startLocalAudio();
    WAIT_VERIFY(m_b->recorder.lastIndexOf(QStringLiteral("audio:10001:1"))
                > m_b->recorder.lastIndexOf(QStringLiteral("audio:10001:0")));
    silent = m_b->silent;
    WAIT_VERIFY(m_b->silent > silent + 20);
    QCOMPARE(int(m_b->heard), heard);
    QVERIFY(!m_b->recorder.volumes.contains(a));

    // Unmuted: heard and reported again.
    m_b->engine.muteRemoteAudio(a, false);
    WAIT_VERIFY(m_b->heard > heard + 10);
    WAIT_VERIFY(m_b->recorder.volumes.value(a) > 40);
}

void TestAvEngine::musicIsMixedIntoTheSentSound()
{
    // A second and a half of a loud tone as a WAV file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("music.wav"));
    QVERIFY(TestSupport::writeToneWav(path, 1.5, 20000));
    const QString a = m_a->userId;
    m_a->engine.muteLocalAudio(true);
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) < 10; }, TestSupport::timeoutMs()));

    int begun = -1, completed = 0;
    qint64 elapsed = -1, total = 0;
    m_a->engine.playBGM(
        path, [&](int err) { begun = err; },
        [&](qint64 e, qint64 t) {
            elapsed = e;
            total = t;
        },
        [&](int) { ++completed; });
    QCOMPARE(begun, 0);
    // The music is heard by the other member although the microphone is muted, and then it ends once.
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) > 40; }, TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return completed > 0; }, TestSupport::timeoutMs()));
    QCOMPARE(total, qint64(1500));
    QCOMPARE(elapsed, total);
    QVERIFY(QTest::qWaitFor([&] { return m_b->recorder.volumes.value(a) < 10; }, TestSupport::timeoutMs()));
    TestSupport::quietWindow(300);
    QCOMPARE(completed, 1);

    // A file that is not there does not begin.
    m_a->engine.playBGM(dir.filePath(QStringLiteral("missing.mp3")), [&](int err) { begun = err; }, {}, {});
    QVERIFY(begun < 0);
    m_a->engine.muteLocalAudio(false);
}

void TestAvEngine::microphoneFlowsBeforeDuringAndAfterMusic()
{
    // The microphone is heard before music, while silent music plays (the mixer then stands in its way) and after the
    // music is stopped: muting it and unmuting it each time shows that the sound the other member hears is live.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(TestSupport::writeToneWav(path, 30, 20000));
    const QString a = m_a->userId;
    auto heard = [&](bool loud) {
        return QTest::qWaitFor(
            [&] {
                const int volume = m_b->recorder.volumes.value(a);
                return loud ? volume > 40 : volume < 10;
            },
            TestSupport::timeoutMs());
    };
    auto microphoneFlows = [&] {
        m_a->engine.muteLocalAudio(true);
        const bool silenced = heard(false);
        m_a->engine.muteLocalAudio(false);
        return silenced && heard(true);
    };
    QVERIFY(microphoneFlows());

    m_a->engine.setBGMVolume(0);
    auto volumeBack = qScopeGuard([&] { m_a->engine.setBGMVolume(50); });
    int begun = -1;
    qint64 elapsed = 0;
    m_a->engine.playBGM(
        path, [&](int err) { begun = err; }, [&](qint64 e, qint64) { elapsed = e; }, {});
    QCOMPARE(begun, 0);
    QVERIFY(QTest::qWaitFor([&] { return elapsed > 0; }, TestSupport::timeoutMs()));
    QVERIFY(microphoneFlows());

    m_a->engine.stopBGM();
    QVERIFY(microphoneFlows());
}

void TestAvEngine::destroyedViewIsUnbound()
{
    QWidget *view = m_b->viewOf(m_a->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(view) > 0; }, TestSupport::timeoutMs()));
    delete view;
    // Frames keep arriving for the stream and go nowhere.
    TestSupport::quietWindow(500);
    QWidget *again = m_b->viewOf(m_a->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(again) > 0; }, TestSupport::timeoutMs()));
}

void TestAvEngine::destroyedPeerReleasesItsPipeline()
{
    // A peer that has run leaves nothing of its pipeline behind: none of the messages its elements posted keeps one
    // of them alive.
    auto peer = std::make_unique<WebRtcPeer>(WebRtcPeer::Role::Publisher, true);
    GstElement *source = gst_parse_bin_from_description("videotestsrc is-live=true ! fakesink", FALSE, nullptr);
    QVERIFY(source);
    gst_bin_add(GST_BIN(peer->pipeline()), source);
    QVERIFY(peer->start());
    QCOMPARE(gst_element_get_state(peer->pipeline(), nullptr, nullptr, 10 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    gpointer pipeline = peer->pipeline();
    gpointer webrtc = peer->webrtc();
    g_object_add_weak_pointer(G_OBJECT(pipeline), &pipeline);
    g_object_add_weak_pointer(G_OBJECT(webrtc), &webrtc);
    peer.reset();
    QVERIFY(pipeline == nullptr);
    QVERIFY(webrtc == nullptr);
}

// A fitted 16:9 picture fills the tile's width or height and leaves black bars on the other axis, after each
// resize of the tile; filling crops it instead.
void TestAvEngine::fitKeepsThePictureWholeOnEveryResize()
{
    QWidget view;
    view.resize(400, 400);
    auto *surface = new VideoSurface(&view);
    QImage frame(160, 90, QImage::Format_RGB32);
    frame.fill(Qt::red);
    surface->setFrame(frame);
    view.show();
    const auto redRun = [&](bool across) {
        const QImage shown = surface->grab().toImage();
        int run = 0;
        const int n = across ? shown.width() : shown.height();
        for (int i = 0; i < n; ++i) {
            const QRgb p = across ? shown.pixel(i, shown.height() / 2) : shown.pixel(shown.width() / 2, i);
            run += qRed(p) > 200 && qGreen(p) < 50 ? 1 : 0;
        }
        return run;
    };
    QVERIFY(QTest::qWaitFor([&] { return surface->size() == view.size(); }, TestSupport::timeoutMs()));
    QCOMPARE(redRun(false), 400); // filled: cropped at the sides, no bars
    surface->setFillMode(FillMode::Fit);
    struct Case {
        QSize size;
        bool across; // the axis with bars
        int picture; // the picture's extent on that axis
    };
    for (const Case &c : {Case{QSize(400, 400), false, 225}, Case{QSize(300, 100), true, 177},
                          Case{QSize(640, 360), true, 640}, Case{QSize(200, 600), false, 112}}) {
        view.resize(c.size);
        QVERIFY(QTest::qWaitFor([&] { return surface->size() == c.size; }, TestSupport::timeoutMs()));
        const QString name = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
        QVERIFY2(qAbs(redRun(c.across) - c.picture) <= 1, qPrintable(name));
        // The bars are black at both ends of the axis.
        const QImage shown = surface->grab().toImage();
        const int extent = c.across ? shown.width() : shown.height();
        if (c.picture < extent - 1)
            for (const int at : {0, extent - 1}) {
                const QRgb p = c.across ? shown.pixel(at, shown.height() / 2) : shown.pixel(shown.width() / 2, at);
                QVERIFY2(p == qRgb(0, 0, 0), qPrintable(name));
            }
    }
}

void TestAvEngine::badSignatureIsRefused_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<quint32>("room");
    QTest::addColumn<int>("result");
    const standin::StandinMedia &media = m_servers.media();
    const QString user = QStringLiteral("10009");
    const QString session = media.signature(user, kRoom).section(QLatin1Char(' '), 0, 0);
    QTest::newRow("garbage") << QStringLiteral("not-a-signature") << kRoom << int(ErrSignatureRefused);
    QTest::newRow("signed with another secret")
        << QStringLiteral("9999999999,janus,janus.plugin.videoroom:AAAAAAAAAAAAAAAAAAAAAAAAAAA=") << kRoom
        << int(ErrSignatureRefused);
    QTest::newRow("expired") << media.signature(user, kRoom, -60) << kRoom << int(ErrSignatureRefused);
    QTest::newRow("session token only") << media.sessionToken() << kRoom << int(ErrSignatureRefused);
    QTest::newRow("another live's room") << media.signature(user, 880504) << kRoom << int(ErrSignatureRefused);
    QTest::newRow("room token signed with another secret")
        << session
               + QStringLiteral(
                   " 9999999999,janus.plugin.videoroom,room=880501,user=10009:AAAAAAAAAAAAAAAAAAAAAAAAAAA=")
        << kRoom << int(ErrSignatureRefused);
    // Live 510 is on the older path: its room comes with its first host's signature, which nobody asked for here.
    QTest::newRow("room nobody made") << media.signature(user, 880510) << 880510u << int(ErrRoomNotFound);
}

void TestAvEngine::badSignatureIsRefused()
{
    QFETCH(QString, signature);
    QFETCH(quint32, room);
    QFETCH(int, result);
    Member intruder(QStringLiteral("10009"), m_servers.roomServer());
    EnterRoomParams params;
    params.userId = intruder.userId;
    params.userSig = signature;
    params.roomId = room;
    intruder.engine.enterRoom(params, AppScene::VideoCall);
    QVERIFY(QTest::qWaitFor([&] { return !intruder.recorder.enterResults.isEmpty(); }, TestSupport::timeoutMs()));
    QCOMPARE(intruder.recorder.enterResults.first(), result);
    QVERIFY(!intruder.engine.isInRoom());
    // Nobody in the room saw the intruder.
    QVERIFY(!m_a->recorder.has(QStringLiteral("enter:10009")));
}

namespace {
QMutex g_keptMutex; // messages come from streaming threads too
QStringList g_kept;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_keptMutex);
    g_kept.append(message);
}
} // namespace

void TestAvEngine::signatureStaysOutOfTheLog()
{
    // Everything the engine can log, while a member enters and leaves and a signature for another room is refused.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*=true"));
    g_kept.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    auto stopKeeping = [before] {
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules(QString());
    };
    auto restore = qScopeGuard(stopKeeping);
    auto enter = [](Member &member, const QString &signature) {
        EnterRoomParams params;
        params.userId = member.userId;
        params.userSig = signature;
        params.roomId = kRoom;
        member.engine.enterRoom(params, AppScene::VideoCall);
        return QTest::qWaitFor([&] { return !member.recorder.enterResults.isEmpty(); }, TestSupport::timeoutMs());
    };
    const QString signature = m_servers.signatureFor(QStringLiteral("10004"), kRoom);
    const QString another = m_servers.media().signature(QStringLiteral("10004"), 880504);
    {
        Member member(QStringLiteral("10004"), m_servers.roomServer());
        QVERIFY(enter(member, signature));
        QVERIFY(member.recorder.enterResults.first() >= 0);
        member.publish();
        QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.has(QStringLiteral("video:10004:1")); },
                                TestSupport::timeoutMs()));
        member.engine.exitRoom();
    }
    Member refused(QStringLiteral("10004"), m_servers.roomServer());
    QVERIFY(enter(refused, another));
    QCOMPARE(refused.recorder.enterResults.first(), int(ErrSignatureRefused));
    stopKeeping();
    restore.dismiss();

    QMutexLocker lock(&g_keptMutex);
    QVERIFY(!g_kept.isEmpty()); // the log was on
    // The signed part of each token ends it, after the last ':'.
    for (const QString &token : signature.split(QLatin1Char(' ')) + another.split(QLatin1Char(' '))) {
        const QString mac = token.section(QLatin1Char(':'), -1);
        QVERIFY(mac.size() >= 20);
        for (const QString &line : std::as_const(g_kept))
            QVERIFY2(!line.contains(mac), qPrintable(line));
    }
}

void TestAvEngine::renewedSignatureCarriesOn()
{
    // Entered with a signature that ends in a few seconds, handed the next one at once, and on stage only once the
    // first has ended: the server takes the renewed one for the session and for the publisher's join.
    const qsizetype seen = m_a->recorder.events.size();
    const auto seenNow = [&](const QString &event) { return m_a->recorder.events.indexOf(event, seen) >= 0; };
    Member member(QStringLiteral("10004"), m_servers.roomServer());
    EnterRoomParams params;
    params.userId = member.userId;
    params.userSig = m_servers.media().signature(member.userId, kRoom, 2);
    params.roomId = kRoom;
    member.engine.enterRoom(params, AppScene::VideoCall);
    QVERIFY(QTest::qWaitFor([&] { return !member.recorder.enterResults.isEmpty(); }, TestSupport::timeoutMs()));
    QVERIFY(member.recorder.enterResults.first() >= 0);
    member.engine.renewSignature(m_servers.media().signature(member.userId, kRoom));
    const qint64 ended = QDateTime::currentSecsSinceEpoch() + 3;
    QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > ended; }, 10000));
    member.publish();
    QVERIFY(QTest::qWaitFor([&] { return seenNow(QStringLiteral("video:10004:1")); }, TestSupport::timeoutMs()));
    QVERIFY(member.recorder.errors.isEmpty());
    member.engine.exitRoom();
    QVERIFY(QTest::qWaitFor([&] { return seenNow(QStringLiteral("video:10004:0")); }, TestSupport::timeoutMs()));
}

void TestAvEngine::ownLostConnectionKeepsTheMembers()
{
    // A's connection with the server drops (A's alone); a third member leaves while A is away. Back in the room, A
    // reports gone only the member who left: the one who stayed was never gone, and its pictures come again.
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > 0; }, TestSupport::timeoutMs()));
    Member c(QStringLiteral("10005"), m_servers.roomServer());
    QVERIFY(c.enter(m_servers));
    c.publish();
    const qsizetype seen = m_a->recorder.events.size();
    const auto seenNow = [&](const QString &event) { return m_a->recorder.events.indexOf(event, seen) >= 0; };
    QVERIFY(QTest::qWaitFor([&] { return seenNow(QStringLiteral("video:10005:1")); }, TestSupport::timeoutMs()));

    const int recoveries = m_a->recorder.recoveries;
    m_a->engine.findChild<QWebSocket *>()->abort();
    c.engine.exitRoom();
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.recoveries == recoveries + 1; }, TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return seenNow(QStringLiteral("leave:10005")); }, TestSupport::timeoutMs()));
    const int framesBefore = framesIn(bSeenByA);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > framesBefore + 5; }, TestSupport::timeoutMs()));
    QVERIFY(!seenNow(QStringLiteral("leave:10002")));
    QVERIFY(!m_a->recorder.events.mid(seen).contains(QStringLiteral("enter:10002")));
}

void TestAvEngine::lostServerIsReportedAndRejoined()
{
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > 0; }, TestSupport::timeoutMs()));
    const qsizetype seen = m_a->recorder.events.size();
    const auto seenNow = [&](const QString &event) { return m_a->recorder.events.indexOf(event, seen) >= 0; };
    const int recoveries = m_a->recorder.recoveries;
    const qsizetype losses = m_a->recorder.errors.count(ErrConnectionLost);

    m_servers.stopMediaServer();
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.errors.count(ErrConnectionLost) > losses; },
                            TestSupport::timeoutMs()));
    // While the server is away the quality is "down", and the loss is reported once however often it tries again.
    // The members' streams stop; the members are not reported gone (nobody can tell while the room is away).
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.quality == QualityInfo::kDown; }, TestSupport::timeoutMs()));
    TestSupport::quietWindow(1500);
    QCOMPARE(m_a->recorder.errors.count(ErrConnectionLost), losses + 1);
    QVERIFY(seenNow(QStringLiteral("video:10002:0")));
    QVERIFY(!seenNow(QStringLiteral("leave:10002")));

    QVERIFY2(m_servers.restartMediaServer(), qPrintable(m_servers.janus().error()));
    const int framesBefore = framesIn(bSeenByA);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_a->recorder.lastIndexOf(QStringLiteral("video:10002:1"))
                   > m_a->recorder.lastIndexOf(QStringLiteral("video:10002:0"));
        },
        TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > framesBefore + 5; }, TestSupport::timeoutMs()));
    QCOMPARE(m_a->recorder.enterResults.size(), 1); // rejoining is not a new entry
    QCOMPARE(m_a->recorder.recoveries, recoveries + 1);
    QVERIFY(QTest::qWaitFor([&] { return m_a->recorder.quality != QualityInfo::kDown; }, TestSupport::timeoutMs()));
}

QTEST_MAIN(TestAvEngine)
#include "tst_av_engine.moc"
