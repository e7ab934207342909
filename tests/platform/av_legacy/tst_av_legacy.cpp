// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The older stack on the engine against a real room media server: a guest before the host gets 10010 and comes in once
// the host's signature has had the room made, roles switch publishing with their completions and stream events,
// render views show the streams, a guest who joins once the host is sending sees its picture, the audio-data hook
// runs off the main thread and stops when unregistered, and the filter kit works on raw frames. Rooms are those of
// older-path demo lives, made by the stand-in when their first host (10002) asks for the signature.
#include "AvTestServer.h"
#include "FakeAvClients.h"
#include "TestWaits.h"
#include "platform/av/GstLegacyAvStack.h"
#include "platform/av/VideoSurface.h"

#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>

using namespace av;

namespace {

constexpr int kRoom = 880502; // live 502
constexpr int kLateRoom = 880507; // live 507
constexpr int kSignUpRoom = 880510; // live 510, whose compere is 10001
const QString kHost = QStringLiteral("10002");

struct Events : LegacyRoomListener {
    bool onEndpointsUpdateInfo(LegacyEvent event, const QList<LegacyEndpoint> &endpoints) override
    {
        for (const LegacyEndpoint &e : endpoints)
            seen.append(QStringLiteral("%1:%2").arg(int(event)).arg(e.identifier));
        return !endpoints.isEmpty();
    }
    void onFirstFrame(int, int, const QString &identifier, LegacySrcType type) override
    {
        firstFrames.append(QStringLiteral("%1:%2").arg(identifier).arg(int(type)));
    }
    QStringList seen;
    QStringList firstFrames;
};

struct AudioTap : LegacyAudioDataDelegate {
    int onAudioData(const QByteArray &, int type) override
    {
        if (QThread::currentThread() == qApp->thread())
            onMainThread = true;
        if (type == 6)
            ++calls;
        return 0;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> onMainThread{false};
};

// One stack logged in as a user with its signature for a room; run() waits for a completion and gives its failure
// code (0 = success).
struct Client {
    Client(const QString &id, TestSupport::AvTestServer &servers, int room = kRoom)
        : userId(id), stack(AvEngineOptions{servers.roomServer(), false, true, false})
    {
        int initCode = -1;
        stack.initSdk(1400000001, [&](int code) { initCode = code; });
        WAIT_COMPARE(initCode, 0);
        QCOMPARE(run([&](LegacySuccess ok, LegacyFailure fail) {
                     stack.login(userId, servers.signatureFor(userId, room), ok, fail);
                 }),
                 0);
        window.show(); // as in the console: the local camera's frames come only to a view that is shown
    }
    int run(const std::function<void(LegacySuccess, LegacyFailure)> &call)
    {
        int result = -1;
        call([&] { result = 0; }, [&](const QString &, int code, const QString &) { result = code; });
        if (!QTest::qWaitFor([&] { return result != -1; }, TestSupport::timeoutMs()))
            return -2;
        return result;
    }
    LegacyLiveOptions options(const QString &role, bool publish)
    {
        LegacyLiveOptions o;
        o.controlRole = role;
        o.autoCamera = publish;
        o.autoMic = publish;
        o.memberStatusListener = &events;
        o.firstFrameListener = &events;
        return o;
    }

    QString userId;
    GstLegacyAvStack stack;
    Events events;
    QWidget window;
};

int frames(QWidget *view)
{
    auto *surface = view->findChild<VideoSurface *>();
    return surface ? surface->frameCount() : 0;
}

} // namespace

class TestAvLegacy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_servers.start(), qPrintable(m_servers.janus().error())); }
    void guestBeforeHostGetsHostAbsent();
    void rolesSwitchPublishing();
    void lateGuestSeesTheHost();
    void filterKitWorksOnRawFrames_data();
    void filterKitWorksOnRawFrames();
    void fakesCoverEveryCall();

private:
    TestSupport::AvTestServer m_servers;
};

void TestAvLegacy::guestBeforeHostGetsHostAbsent()
{
    Client guest(QStringLiteral("10001"), m_servers, kSignUpRoom);
    QCOMPARE(guest.run([&](auto ok, auto fail) {
        guest.stack.joinRoom(kSignUpRoom, guest.options("Guest", false), ok, fail);
    }),
             int(LegacyErrHostAbsent));
    QCOMPARE(guest.stack.currentRoomNum(), 0);

    // The host's signature has the room made; creating it is entering it, and the guest gets in too.
    Client host(kHost, m_servers, kSignUpRoom);
    QCOMPARE(host.run([&](auto ok, auto fail) {
        host.stack.createRoom(kSignUpRoom, host.options("LiveMaster", false), ok, fail);
    }),
             0);
    QCOMPARE(guest.run([&](auto ok, auto fail) {
        guest.stack.joinRoom(kSignUpRoom, guest.options("Guest", false), ok, fail);
    }),
             0);
    QCOMPARE(guest.stack.currentRoomNum(), kSignUpRoom);
}

void TestAvLegacy::rolesSwitchPublishing()
{
    Client host(kHost, m_servers);
    Client guest(QStringLiteral("20002"), m_servers);
    QCOMPARE(
        host.run([&](auto ok, auto fail) { host.stack.createRoom(kRoom, host.options("LiveMaster", true), ok, fail); }),
        0);
    QCOMPARE(host.stack.currentRoomNum(), kRoom);
    QCOMPARE(
        guest.run([&](auto ok, auto fail) { guest.stack.joinRoom(kRoom, guest.options("Guest", false), ok, fail); }),
        0);

    // The host's camera and sound reach the guest as events 3 and 5, and its picture reaches the guest's view.
    WAIT_VERIFY(guest.events.seen.contains(QStringLiteral("3:10002")));
    QVERIFY(guest.events.seen.contains(QStringLiteral("5:10002")));
    QWidget *hostAtGuest = guest.stack.frameDispatcher().addRenderView(&guest.window, {0, 0, 320, 180}, host.userId,
                                                                       LegacySrcType::Camera);
    QWidget *ownAtHost =
        host.stack.frameDispatcher().addRenderView(&host.window, {0, 0, 320, 180}, host.userId, LegacySrcType::Camera);
    WAIT_VERIFY(frames(hostAtGuest) > 3 && frames(ownAtHost) > 3);
    QVERIFY(guest.events.firstFrames.contains(QStringLiteral("10002:1")));

    // The audio hook of the host sees the guest's sound off the main thread, once the guest is on stage.
    AudioTap tap;
    host.stack.setAudioDataEventDelegate(&tap);
    host.stack.registerAudioDataCallback(6);

    // A guest may not switch the camera on; on stage it may, in the chain's order.
    QCOMPARE(guest.run([&](auto ok, auto fail) { guest.stack.enableCamera(0, true, ok, fail); }),
             int(LegacyErrNotInRoom));
    QCOMPARE(guest.run([&](auto ok, auto fail) { guest.stack.changeRole(QStringLiteral("LiveGuest"), ok, fail); }), 0);
    QCOMPARE(guest.run([&](auto ok, auto fail) { guest.stack.enableCamera(0, true, ok, fail); }), 0);
    QCOMPARE(guest.run([&](auto ok, auto fail) { guest.stack.enableMic(true, ok, fail); }), 0);
    QVERIFY(guest.stack.isCameraOn() && guest.stack.isMicOn());
    WAIT_VERIFY(host.events.seen.contains(QStringLiteral("3:20002")));
    WAIT_VERIFY(tap.calls > 10);
    QVERIFY(!tap.onMainThread);
    host.stack.unregisterAllAudioDataCallbacks();
    const int calls = tap.calls;
    TestSupport::quietWindow(300);
    QCOMPARE(tap.calls.load(), calls);

    // Back in the audience: camera and sound go off for everybody.
    QCOMPARE(guest.run([&](auto ok, auto fail) { guest.stack.changeRole(QStringLiteral("Guest"), ok, fail); }), 0);
    QVERIFY(!guest.stack.isCameraOn() && !guest.stack.isMicOn());
    WAIT_VERIFY(host.events.seen.contains(QStringLiteral("4:20002")));
    // Camera and sound go off as two separate events, which need not arrive together.
    WAIT_VERIFY(host.events.seen.contains(QStringLiteral("6:20002")));

    QCOMPARE(host.run([&](auto ok, auto fail) { host.stack.quitRoom(ok, fail); }), 0);
    QCOMPARE(host.stack.currentRoomNum(), 0);
    WAIT_VERIFY(guest.events.seen.contains(QStringLiteral("4:10002")));
}

void TestAvLegacy::lateGuestSeesTheHost()
{
    // A guest who comes in after the host started sending (the host's stream is then listed in the join reply, not
    // announced later) still gets the picture, not only the events.
    Client host(kHost, m_servers, kLateRoom);
    QCOMPARE(host.run([&](auto ok, auto fail) {
        host.stack.createRoom(kLateRoom, host.options("LiveMaster", true), ok, fail);
    }),
             0);
    WAIT_VERIFY(host.events.seen.contains(QStringLiteral("3:10002")));

    Client guest(QStringLiteral("20004"), m_servers, kLateRoom);
    QCOMPARE(guest.run(
                 [&](auto ok, auto fail) { guest.stack.joinRoom(kLateRoom, guest.options("Guest", false), ok, fail); }),
             0);
    QWidget *hostAtGuest = guest.stack.frameDispatcher().addRenderView(&guest.window, {0, 0, 320, 180}, host.userId,
                                                                       LegacySrcType::Camera);
    WAIT_VERIFY(frames(hostAtGuest) > 3);
    QVERIFY(guest.events.firstFrames.contains(QStringLiteral("10002:1")));
}

void TestAvLegacy::filterKitWorksOnRawFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("brighter");
    QTest::newRow("I420") << 2 << 4 * 4 * 3 / 2 << 0 << true;
    QTest::newRow("RGBA") << 1 << 4 * 4 * 4 << 0 << true;
    QTest::newRow("I420 too small") << 2 << 4 * 4 << -1 << false;
    QTest::newRow("RGBA too small") << 1 << 4 * 4 * 3 << -1 << false;
    QTest::newRow("unknown type") << 3 << 4 * 4 * 4 << -1 << false;
}

void TestAvLegacy::filterKitWorksOnRawFrames()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(bool, brighter);
    GstLegacyAvStack stack(AvEngineOptions{m_servers.roomServer(), false, false, false});
    stack.filterKit().setBeautyLevel(9);
    stack.filterKit().setWhitenessLevel(5);
    QByteArray frame(size, char(100));
    frame[5] = char(130); // a faint speck that smoothing spreads out (I420)
    const QByteArray before = frame;
    QCOMPARE(stack.filterKit().processData(reinterpret_cast<uchar *>(frame.data()), type, type, size, 4, 4), result);
    QCOMPARE(uchar(frame[0]) > uchar(before[0]), brighter);
    if (type == 2 && result == 0)
        QVERIFY(uchar(frame[5]) < 130 + 5 * 3); // smoothed (and brightened by 15)
}

void TestAvLegacy::fakesCoverEveryCall()
{
    // The fakes stand in for both interfaces in logic tests: their completions run when the test says so.
    TestSupport::FakeLegacyAvStack legacy;
    int joined = 0;
    legacy.joinRoom(
        kRoom, {}, [&] { joined = 1; }, [&](const QString &, int code, const QString &) { joined = code; });
    legacy.complete(LegacyErrHostAbsent);
    QCOMPARE(joined, int(LegacyErrHostAbsent));
    TestSupport::FakeCloudAvClient cloud;
    cloud.setVideoEncoderParam({});
    QCOMPARE(cloud.calls, QStringList{QStringLiteral("setVideoEncoderParam 108 15 800")});
}

QTEST_MAIN(TestAvLegacy)
#include "tst_av_legacy.moc"
