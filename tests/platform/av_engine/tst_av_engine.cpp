// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The audio/video engine against a real room media server on loopback: members see and hear each other, a share
// comes and goes, mute silences the remote level, background music is heard by the others, a bad signature is refused,
// and a server that goes away is reported and rejoined once it is back.
#include "AvTestServer.h"
#include "TestWaits.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/VideoSurface.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>
#include <cmath>

using namespace av;

namespace {

constexpr quint32 kRoom = 880501;

// Records what the engine reports, in order, as short texts ("video:<user>:1").
class Recorder : public CloudAvClientDelegate {
public:
    void onEnterRoom(int result) override { enterResults.append(result); }
    void onError(int code, const QString &) override { errors.append(code); }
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
    QWidget *viewOf(const QString &other)
    {
        auto *view = new QWidget(&window);
        view->resize(320, 180);
        engine.startRemoteView(other, view);
        return view;
    }

    QString userId;
    Recorder recorder;
    GstAvEngine engine;
    QWidget window;
    QWidget preview;
};

int framesIn(QWidget *view)
{
    auto *surface = view ? view->findChild<VideoSurface *>(QLatin1String(VideoSurface::kObjectName)) : nullptr;
    return surface ? surface->frameCount() : 0;
}

} // namespace

class TestAvEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void membersSeeEachOther();
    void shareComesAndGoes();
    void muteSilencesTheRemoteLevel();
    void musicIsMixedIntoTheSentSound();
    void destroyedViewIsUnbound();
    void fitKeepsThePictureWholeOnEveryResize();
    void badSignatureIsRefused_data();
    void badSignatureIsRefused();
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
    auto *surface = bSeenByA->findChild<VideoSurface *>();
    QCOMPARE(surface->frameSize(), QSize(640, 360));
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
}

void TestAvEngine::shareComesAndGoes()
{
    auto *view = new QWidget(&m_b->window);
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

void TestAvEngine::musicIsMixedIntoTheSentSound()
{
    // A second and a half of a loud tone as a WAV file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("music.wav"));
    {
        constexpr int rate = 48000, samples = rate * 3 / 2;
        QByteArray pcm(samples * 2, Qt::Uninitialized);
        for (int i = 0; i < samples; ++i)
            qToLittleEndian<qint16>(qint16(20000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
        QByteArray wav("RIFF");
        auto put32 = [&](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            wav.append(b, 4);
        };
        auto put16 = [&](quint16 v) {
            char b[2];
            qToLittleEndian(v, b);
            wav.append(b, 2);
        };
        put32(36 + pcm.size());
        wav.append("WAVEfmt ");
        put32(16);
        put16(1);
        put16(1);
        put32(rate);
        put32(rate * 2);
        put16(2);
        put16(16);
        wav.append("data");
        put32(pcm.size());
        wav.append(pcm);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }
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
        QVERIFY2(qAbs(redRun(c.across) - c.picture) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height())));
    }
}

void TestAvEngine::badSignatureIsRefused_data()
{
    QTest::addColumn<QString>("signature");
    QTest::newRow("garbage") << QStringLiteral("not-a-signature");
    QTest::newRow("signed with another secret")
        << QStringLiteral("9999999999,janus,janus.plugin.videoroom:AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    QTest::newRow("expired") << m_servers.media().signToken(-60);
}

void TestAvEngine::badSignatureIsRefused()
{
    QFETCH(QString, signature);
    Member intruder(QStringLiteral("10009"), m_servers.roomServer());
    EnterRoomParams params;
    params.userId = intruder.userId;
    params.userSig = signature;
    params.roomId = kRoom;
    intruder.engine.enterRoom(params, AppScene::VideoCall);
    QVERIFY(QTest::qWaitFor([&] { return !intruder.recorder.enterResults.isEmpty(); }, TestSupport::timeoutMs()));
    QCOMPARE(intruder.recorder.enterResults.first(), int(ErrSignatureRefused));
    QVERIFY(!intruder.engine.isInRoom());
    // Nobody in the room saw the intruder.
    QVERIFY(!m_a->recorder.has(QStringLiteral("enter:10009")));
}

void TestAvEngine::lostServerIsReportedAndRejoined()
{
    QWidget *bSeenByA = m_a->viewOf(m_b->userId);
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > 0; }, TestSupport::timeoutMs()));

    m_servers.stopMediaServer();
    QVERIFY(
        QTest::qWaitFor([&] { return m_a->recorder.errors.contains(ErrConnectionLost); }, TestSupport::timeoutMs()));
    QVERIFY(m_a->recorder.has(QStringLiteral("video:10002:0")));
    QVERIFY(m_a->recorder.has(QStringLiteral("leave:10002")));

    QVERIFY2(m_servers.restartMediaServer(), qPrintable(m_servers.janus().error()));
    const int seen = framesIn(bSeenByA);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_a->recorder.lastIndexOf(QStringLiteral("video:10002:1"))
                   > m_a->recorder.lastIndexOf(QStringLiteral("video:10002:0"));
        },
        TestSupport::timeoutMs()));
    QVERIFY(QTest::qWaitFor([&] { return framesIn(bSeenByA) > seen + 5; }, TestSupport::timeoutMs()));
    QCOMPARE(m_a->recorder.enterResults.size(), 1); // rejoining is not a new entry
}

QTEST_MAIN(TestAvEngine)
#include "tst_av_engine.moc"
