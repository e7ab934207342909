// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The video wall on the older stack over a fake stack: who creates and who joins, the absent host and the delayed
// entry, stream events to tiles, the stage chain's failures, the audio hook off the main thread, and leaving.
#include "console/wall/RenderViewManager.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QTest>
#include <QThread>

using TestSupport::FakeLegacyAvStack;

namespace {

const QString kHost = QStringLiteral("10002");

QList<av::LegacyEndpoint> endpoints(const QStringList &ids)
{
    QList<av::LegacyEndpoint> list;
    for (const QString &id : ids)
        list.append({id});
    return list;
}

QStringList codes(const VLMLiveDisplayViewController &wall)
{
    QStringList out;
    for (const VLMVideoView *tile : wall.videoArray())
        out << tile->codeID() + (tile->isMainView() ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

class TstConsoleWallLegacy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void init() { m_alerts.texts.clear(); }

    // The registry counts for the whole process: this runs first.
    void renderViewsStartAtTheirPlaces()
    {
        RenderViewManager &registry = RenderViewManager::shareInstance();
        QCOMPARE(registry.getRenderViewRect(), QRectF(25, 270, 620, 480));
        FakeLegacyAvStack stack;
        QWidget parent;
        registry.addVideoRenderView(stack, &parent, kHost, 1);
        QCOMPARE(registry.getRenderViewRect(), QRectF(665 - 460.0 / 3, 750 - 117.5, 430.0 / 3, 107.5));
        QCOMPARE(registry.upVideoMembers(), QStringList{"10002_camera"});
        QCOMPARE(RenderViewManager::codeUser(kHost, 3), QStringLiteral("10002_media"));
        QCOMPARE(RenderViewManager::codeUser(kHost, 4), QString());
    }

    void enteringByRole_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("call");
        QTest::newRow("the host creates") << kHost << QStringList{kHost, "10005"} << "createRoom 880502 LiveMaster";
        QTest::newRow("ids as numbers") << "0010002" << QStringList{kHost} << "createRoom 880502 LiveMaster";
        QTest::newRow("the second host joins") << "10005" << QStringList{kHost, "10005"} << "joinRoom 880502 Guest";
        QTest::newRow("a guest joins") << "10003" << QStringList{kHost} << "joinRoom 880502 Guest";
        QTest::newRow("no hosts: join") << "10003" << QStringList{} << "joinRoom 880502 Guest";
    }
    void enteringByRole()
    {
        QFETCH(QString, own);
        QFETCH(QStringList, hosts);
        setSession(own, hosts);
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.viewDidLoad();
        QTEST(stack.calls.value(0), "call");
        stack.complete();
        QVERIFY(wall.isJoinRoomSuccess());
        const bool created = stack.calls.value(0).startsWith(QLatin1String("createRoom"));
        const QStringList hooks{"registerAudioDataCallback 6", "registerAudioDataCallback 5"};
        QCOMPARE(stack.calls.mid(1), created ? hooks : QStringList());
        QCOMPARE(stack.options.firstFrameListener != nullptr, created);
    }

    // The guest comes before the host: told so, entered again 6 s after the host joins the room, whose tile shows
    // at once.
    void absentHostThenArrival()
    {
        setSession(QStringLiteral("10003"), {kHost});
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.viewDidLoad();
        stack.complete(av::LegacyErrHostAbsent);
        QCOMPARE(m_alerts.texts, QStringList{"讲师还没来，稍等一会吧"});
        QVERIFY(!wall.isJoinRoomSuccess());

        wall.userJoinSocketRoom(QStringLiteral("10009")); // not the host: nothing
        QVERIFY(!wall.hasPendingLegacyCalls());
        wall.userJoinSocketRoom(QStringLiteral("010002"));
        QVERIFY(wall.hasPendingLegacyCalls());
        QCOMPARE(codes(wall), QStringList{"10002_camera*"});
        QVERIFY(wall.videoView(QStringLiteral("10002_camera"))->videoRenderView());
        QVERIFY(!wall.videoView(QStringLiteral("10002_camera"))->isCameraCoverShown());
        WAIT_COMPARE(stack.calls.count(QStringLiteral("joinRoom 880502 Guest")), 2);
        stack.complete();
        QVERIFY(wall.isJoinRoomSuccess());

        // Already in the room: a further entry asks nothing.
        stack.calls.clear();
        wall.enterRoom();
        QVERIFY(stack.calls.isEmpty());
    }

    void streamEventsMakeAndDropTiles()
    {
        setSession(QStringLiteral("10003"), {kHost});
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.viewDidLoad();
        av::LegacyRoomListener *streams = stack.options.memberStatusListener;
        QVERIFY(streams);
        QVERIFY(!streams->onEndpointsUpdateInfo(av::LegacyEvent::CameraOn, {}));
        QVERIFY(wall.videoArray().isEmpty());

        QVERIFY(streams->onEndpointsUpdateInfo(av::LegacyEvent::ScreenOn, endpoints({"10004"})));
        QVERIFY(streams->onEndpointsUpdateInfo(av::LegacyEvent::CameraOn, endpoints({kHost, "10004"})));
        QCOMPARE(codes(wall), (QStringList{"10004_screen*", "10002_camera", "10004_camera"}));

        // Sound marks the camera tile; a stopped camera keeps its tile under the cover.
        streams->onEndpointsUpdateInfo(av::LegacyEvent::AudioOff, endpoints({kHost}));
        QVERIFY(wall.videoView(QStringLiteral("10002_camera"))->isMuteShown());
        streams->onEndpointsUpdateInfo(av::LegacyEvent::AudioOn, endpoints({kHost}));
        QVERIFY(!wall.videoView(QStringLiteral("10002_camera"))->isMuteShown());
        streams->onEndpointsUpdateInfo(av::LegacyEvent::CameraOff, endpoints({kHost}));
        QVERIFY(wall.videoView(QStringLiteral("10002_camera"))->isCameraCoverShown());

        // A stopped screen takes its tile away; the first remaining tile becomes main.
        streams->onEndpointsUpdateInfo(av::LegacyEvent::ScreenOff, endpoints({"10004"}));
        QCOMPARE(codes(wall), (QStringList{"10002_camera*", "10004_camera"}));
        // The hub's removal of a member takes all of its tiles.
        wall.removeVideoViewFromUserID(QStringLiteral("10004"));
        QCOMPARE(codes(wall), QStringList{"10002_camera*"});
    }

    void goingOnStageStopsAtAFailedStep()
    {
        setSession(QStringLiteral("10003"), {kHost});
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.viewDidLoad();
        stack.complete();
        stack.calls.clear();
        wall.upCameraVideo();
        stack.complete();
        QCOMPARE(stack.calls, (QStringList{"changeRole LiveGuest", "enableCamera 0 1"}));
        stack.complete(8013);
        QCOMPARE(m_alerts.texts,
                 (QStringList{"上麦:打开摄像头失败,M=fake,code=8013,Msg=enableCamera 0 1", "enableCamera 0 1"}));
        QVERIFY(!stack.calls.contains(QStringLiteral("enableMic 1")));

        m_alerts.texts.clear();
        wall.upCameraVideo();
        stack.complete();
        stack.complete();
        stack.complete();
        QVERIFY(stack.cameraOn && stack.micOn);
        QVERIFY(wall.hasPendingLegacyCalls()); // the live status 0.5 s later
        QVERIFY(m_alerts.texts.isEmpty());
    }

    // The host's camera commands: once the stack has switched the camera, the console hears of it (and its bar
    // shows it); a refused switch tells it nothing.
    void hostCameraCommandsReachTheConsole()
    {
        struct Console : VLMLiveDisplayViewControllerDelegate {
            QStringList calls;
            void closeMicrophone() override { calls << QStringLiteral("closeMicrophone"); }
            void closeCamera() override { calls << QStringLiteral("closeCamera"); }
            void openCamera() override { calls << QStringLiteral("openCamera"); }
        } console;
        setSession(QStringLiteral("10003"), {kHost});
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.setDelegate(&console);
        wall.viewDidLoad();
        stack.complete();
        stack.calls.clear();

        wall.disabledCamera();
        QCOMPARE(stack.calls, QStringList{"enableCamera 0 0"});
        QVERIFY(console.calls.isEmpty());
        stack.complete();
        QCOMPARE(console.calls, QStringList{"closeCamera"});
        wall.enabeldCamera();
        stack.complete(1003);
        QCOMPARE(console.calls, QStringList{"closeCamera"});
        wall.enabeldCamera();
        stack.complete();
        QCOMPARE(console.calls, (QStringList{"closeCamera", "openCamera"}));
    }

    void filterLevels()
    {
        setSession(kHost, {kHost});
        FakeLegacyAvStack stack;
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.setLegacyStack(&stack);
        wall.viewDidLoad();
        stack.calls.clear();
        stack.options.firstFrameListener->onFirstFrame(640, 360, kHost, av::LegacySrcType::Camera);
        wall.setVideoBeautyChange(7);
        QCOMPARE(stack.calls, (QStringList{"setBeautyLevel 5", "setWhitenessLevel 5", "setBeautyLevel 7"}));
    }

    // The hook runs on a thread of the stack: type 5 does nothing, a burst of type 6 sets the volume once on the
    // main thread. Leaving unhooks before quitting.
    void audioHookAndLeaving()
    {
        setSession(kHost, {kHost});
        FakeLegacyAvStack stack;
        auto *wall = new VLMLiveDisplayViewController(nullptr, m_live, m_session);
        wall->setLegacyStack(&stack);
        wall->viewDidLoad();
        stack.complete();
        QVERIFY(stack.audioDelegate == dynamic_cast<av::LegacyAudioDataDelegate *>(wall->session()));
        stack.calls.clear();
        QThread *worker = QThread::create([&stack] {
            for (int i = 0; i < 50; ++i) {
                stack.audioDelegate->onAudioData(QByteArray(), av::AudioDataPlay);
                stack.audioDelegate->onAudioData(QByteArray(), av::AudioDataMix);
            }
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(stack.calls.isEmpty());
        WAIT_COMPARE(stack.calls, QStringList{"setAudioDataDbVolume 6 121"});

        stack.calls.clear();
        bool left = true;
        wall->exitLiveWith([&left](bool ok) { left = ok; });
        QCOMPARE(stack.calls, (QStringList{"unregisterAllAudioDataCallbacks", "quitRoom"}));
        QCOMPARE(stack.audioDelegate, nullptr);
        QCOMPARE(stack.localVideo, nullptr);
        stack.complete(8014);
        QVERIFY(!left);
        QVERIFY(wall->isJoinRoomSuccess());
        delete wall;
    }

private:
    // The user and the older path's live the walls are handed, as the console hands its own.
    void setSession(const QString &ownId, const QStringList &hosts)
    {
        UserModel user;
        user.user_id = ownId;
        m_session.setUsermodel(user);
        LiveDetailModel detail;
        detail.video.room_id = QStringLiteral("880502");
        detail.setupview.is_trtc = QStringLiteral("0");
        for (const QString &id : hosts) {
            LecturerModel host;
            host._id = id;
            detail.zhubo.append(host);
        }
        m_live.setLiveInfo(detail, ownId);
    }

    UserSession m_session;
    LiveContext m_live;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstConsoleWallLegacy)
#include "tst_console_wall_legacy.moc"
