// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// End to end on the stand-in and a real room media server: a host opens a cloud live, the wall enters the
// audio/video room on the real engine and shows the host's preview tile; a second member goes on stage and its tile
// appears on the host's wall, and shows again after the guest's camera went off and on; closing the live leaves no
// room, tile or window behind. A speaker invited on stage plays background music and ends the stage time: the music
// list shows that the music stopped with it. A viewer who publishes while not on stage shows on no wall, and a
// speaker's tile stays while its publisher sends nothing and goes when it leaves the room. With a member's console in
// a child process, a member on stage keeps its tile and its place, with the camera-off cover and the mute mark,
// whatever its camera and microphone do, until it leaves the stage. A media server that stops mid-live shows on the
// signal icons, on the side menu's quality icon and in a notice over the wall until both clients are back by
// themselves.
#include "console/VLMMainWindowController.h"
#include "console/settings/CloudSetingViewController.h"
#include "console/settings/VLMVideoSetingWindowController.h"
#include "console/stage/VLMStageController.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/VideoSurface.h"
#include "signalling/hub/VLMSocketManage.h"

#include "AvTestServer.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "StageMember.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "ToneWav.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

const QString kHost = QStringLiteral("10001");
const QString kGuest = QStringLiteral("10003");
const QString kViewer = QStringLiteral("10005");
using stagetest::kMember;
// Longer than any grace a wall might give a member whose publisher sends nothing: what is still there after it stays.
constexpr int kSilentMemberMs = 6000;

// The invitation is accepted ("接受") as soon as it is shown.
struct AcceptingSheets : VLMStageSheets {
    void presentInvitation(const QString &, QWidget *, std::function<void(int)> answered) override
    {
        QTimer::singleShot(0, [answered = std::move(answered)] { answered(0); });
    }
    void endInvitation() override { }
    void showAlert(const QString &, QWidget *) override { }
};

// A peer command as the host's client sends it.
QJsonObject peerCommand(const QString &target, int cmd)
{
    return {
        {QStringLiteral("action"), QStringLiteral("send_to_room_member")},
        {QStringLiteral("type"), QStringLiteral("room")},
        {QStringLiteral("room_id"), QStringLiteral("880501")},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("target"), QJsonArray{target}},
                                               {QStringLiteral("raw"), QJsonObject{{QStringLiteral("cmd"), cmd}}}}}};
}

// The availability the engine last reported of the member's stream of that kind ('v' camera, 'a' sound); false
// before any report.
bool lastReported(const QSignalSpy &streams, const QString &userId, char kind)
{
    for (auto it = streams.crbegin(); it != streams.crend(); ++it)
        if (it->at(0).toString() == userId && it->at(1).value<char>() == kind)
            return it->at(2).toBool();
    return false;
}

int framesIn(const VLMVideoView *tile)
{
    const auto *surface = tile ? tile->contentView()->findChild<av::VideoSurface *>() : nullptr;
    return surface ? surface->frameCount() : 0;
}

} // namespace

class TstConsoleWallMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_servers.standin()));
        QVERIFY2(m_servers.startMediaServer(), qPrintable(m_servers.janus().error()));
    }

    void hostSeesGuestOnStage()
    {
        PZSingleton *session =
            PZSingleton::getInstance(); // the live window still takes the signed-in session from the global
        session->setAccesstoken(m_servers.standin().issueTokens(kHost).access);
        UserModel user;
        user.user_id = kHost;
        session->setUsermodel(user);

        av::GstAvEngine hostEngine(av::AvEngineOptions{QUrl(), false, false, false});
        QPointer<VLMMainWindowController> window = openConsole(hostEngine);
        VLMMainViewController *console = window->contentViewController();

        WAIT_VERIFY(console->displayVC());
        QPointer<VLMLiveDisplayViewController> wall = console->displayVC();
        WAIT_VERIFY(wall->isEnterRoom());
        QVERIFY(hostEngine.isInRoom());
        QVERIFY(wall->videoView(kHost));
        QVERIFY(wall->videoView(kHost)->isMainView());
        QVERIFY(hostEngine.isPublishingVideo());

        // The guest enters the same room and goes on stage (camera and microphone).
        const quint32 room = session->liveInfo()->video.room_id.toUInt();
        const QJsonObject reply = m_servers.signatureReply(kGuest, room).value(QStringLiteral("data")).toObject();
        av::GstAvEngine guest(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        av::EnterRoomParams params;
        params.appId = 1400000001;
        params.userId = kGuest;
        params.userSig = reply.value(QStringLiteral("sig")).toString();
        params.privateMapKey = reply.value(QStringLiteral("privMapEncrypt")).toString();
        params.roomId = room;
        guest.enterRoom(params, av::AppScene::VideoCall);
        QWidget preview;
        guest.startLocalAudio();
        guest.startLocalPreview(&preview);

        WAIT_VERIFY(wall->videoView(kGuest));
        QCOMPARE(wall->videoKeys(), (QStringList{kHost, kGuest}));
        QPointer<VLMVideoView> guestTile = wall->videoView(kGuest);
        QVERIFY(!guestTile->isMainView());
        auto framesOfGuest = [&] {
            auto *surface = guestTile ? guestTile->contentView()->findChild<av::VideoSurface *>() : nullptr;
            return surface ? surface->frameCount() : 0;
        };
        WAIT_VERIFY(framesOfGuest() > 5);

        // The guest's camera goes off and on again (what the guest's console does when the host turns it off and
        // on): the republished picture shows again in the same tile.
        QSignalSpy videoChanges(&hostEngine, &av::GstAvEngine::streamChanged);
        auto guestVideo = [&](bool on) {
            return std::any_of(videoChanges.cbegin(), videoChanges.cend(), [&](const QList<QVariant> &change) {
                return change.at(0).toString() == kGuest && change.at(1).value<char>() == 'v'
                       && change.at(2).toBool() == on;
            });
        };
        guest.stopLocalPreview();
        WAIT_VERIFY(guestVideo(false));
        guest.startLocalPreview(&preview);
        WAIT_VERIFY(guestVideo(true));
        QElapsedTimer shown;
        shown.start();
        const int before = framesOfGuest();
        WAIT_VERIFY(framesOfGuest() > before + 5);
        qInfo("the republished camera showed again %lld ms after it was announced", shown.elapsed());
        QCOMPARE(wall->videoView(kGuest), guestTile.data());

        console->closeLive();
        QVERIFY(!hostEngine.isInRoom());
        QVERIFY(!console->hub().socketIsConnected());
        QCOMPARE(session->mainWindowC(), nullptr);
        WAIT_VERIFY(!window);
        QVERIFY(!wall);
        QVERIFY(!guestTile);
        guest.exitRoom();
    }

    void onlyTheStageIsOnTheWall()
    {
        TestSupport::signInAs(m_servers.standin(),
                              kHost); // the live window still takes the signed-in session from the global
        av::GstAvEngine hostEngine(av::AvEngineOptions{QUrl(), false, false, false});
        QSignalSpy streams(&hostEngine, &av::GstAvEngine::streamChanged);
        const auto seen = [&streams](const QString &userId, char kind, bool on) {
            return std::any_of(streams.cbegin(), streams.cend(), [&](const QList<QVariant> &s) {
                return s.at(0).toString() == userId && s.at(1).value<char>() == kind && s.at(2).toBool() == on;
            });
        };
        QPointer<VLMMainWindowController> window = openConsole(hostEngine);
        VLMMainViewController *console = window->contentViewController();
        const auto closing = qScopeGuard([&window] { // no console outlives its engine
            if (window)
                window->contentViewController()->closeLive();
        });
        WAIT_VERIFY(console->displayVC() && console->displayVC()->isEnterRoom());
        QPointer<VLMLiveDisplayViewController> wall = console->displayVC();

        auto enter = [this](av::GstAvEngine &engine, const QString &userId) {
            av::EnterRoomParams params;
            params.appId = 1400000001;
            params.userId = userId;
            params.userSig = m_servers.signatureFor(userId, 880501);
            params.roomId = 880501;
            engine.enterRoom(params, av::AppScene::VideoCall);
        };
        QWidget preview;
        // A viewer (no role in the live, not on stage) publishes its camera and sound under its own name.
        av::GstAvEngine viewer(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        enter(viewer, kViewer);
        viewer.startLocalAudio();
        viewer.startLocalPreview(&preview);
        // The live's speaker does the same.
        av::GstAvEngine speaker(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        enter(speaker, kGuest);
        speaker.startLocalAudio();
        speaker.startLocalPreview(&preview);

        WAIT_VERIFY(seen(kViewer, 'v', true) && seen(kGuest, 'v', true));
        WAIT_VERIFY(wall->videoView(kGuest));
        QVERIFY(!wall->videoView(kViewer));
        QCOMPARE(wall->videoKeys(), (QStringList{kHost, kGuest}));

        // The speaker stops sending while staying in the room: its tile stays.
        QPointer<VLMVideoView> speakerTile = wall->videoView(kGuest);
        speaker.stopLocalPreview();
        speaker.stopLocalAudio();
        WAIT_VERIFY(!lastReported(streams, kGuest, 'v') && !lastReported(streams, kGuest, 'a'));
        TestSupport::quietWindow(kSilentMemberMs);
        QVERIFY(speakerTile && wall->videoView(kGuest) == speakerTile);
        QCOMPARE(wall->videoKeys(), (QStringList{kHost, kGuest}));

        // The speaker leaves the room: its tile goes with it.
        speaker.exitRoom();
        WAIT_VERIFY(!wall->videoView(kGuest));
        QCOMPARE(wall->videoKeys(), QStringList{kHost});
        QVERIFY(!wall->videoView(kViewer));

        viewer.exitRoom();
        console->closeLive();
        WAIT_VERIFY(!window);
    }

    // Two consoles: the host's here, the member's in its own process, both on the real engine. The member on stage
    // keeps its tile, in its place before a speaker's, whatever its devices do: muted both ways by the host, the
    // camera toggled within a second, the microphone alone back (heard), then the camera. The tile goes when the
    // member leaves the stage.
    void stageTileStaysWhateverTheDevices()
    {
        av::GstAvEngine hostEngine(av::AvEngineOptions{QUrl(), false, false, false});
        QSignalSpy streams(&hostEngine, &av::GstAvEngine::streamChanged);
        const auto memberSends = [&streams](char kind) { return lastReported(streams, kMember, kind); };
        stagetest::StageClient host;
        host.open(kHost, stagetest::kHostName, m_servers.standin().issueTokens(kHost).access, &hostEngine);
        stagetest::MemberProcess member;
        const auto closing = qScopeGuard([&host] {
            if (host.window)
                host.window->closeLive();
            PZSingleton::getInstance()->setAlertPresenter(nullptr); // the host's recorded alerts go with it
        });
        WAIT_VERIFY(host.wall() && host.wall()->isEnterRoom());
        host.console()->showOnlineList();
        QVERIFY(member.start(m_servers.standin(), true));
        WAIT_VERIFY(host.cellOf(kMember));
        host.cellOf(kMember)->actionButton()->click(); // "邀请互动"
        WAIT_VERIFY(!member.state().value(QStringLiteral("invitation")).toString().isEmpty());
        member.command(QStringLiteral("answer 0")); // "接受"
        WAIT_VERIFY(framesIn(host.wall()->videoView(kMember)) > 5);
        QPointer<VLMVideoView> tile = host.wall()->videoView(kMember);

        // A speaker publishes after the member: its tile comes after the member's.
        av::GstAvEngine speaker(av::AvEngineOptions{m_servers.roomServer(), false, false, false});
        av::EnterRoomParams params;
        params.userId = kGuest;
        params.userSig = m_servers.signatureFor(kGuest, 880501);
        params.roomId = 880501;
        speaker.enterRoom(params, av::AppScene::VideoCall);
        QWidget preview;
        speaker.startLocalPreview(&preview);
        const QStringList order{kHost, kMember, kGuest};
        WAIT_COMPARE(host.wall()->videoKeys(), order);

        // The host mutes the member both ways: the member sends nothing, and its tile shows both marks and no longer
        // shows it speaking.
        WAIT_VERIFY(tile->isSpeakingShown());
        host.triggerMenuItem(kMember, QStringLiteral("禁用麦克风"));
        host.triggerMenuItem(kMember, QStringLiteral("禁用摄像头"));
        WAIT_VERIFY(!memberSends('v') && !memberSends('a'));
        WAIT_VERIFY(tile->isCameraCoverShown() && tile->isMuteShown());
        WAIT_VERIFY(!tile->isSpeakingShown());
        // The member's camera on and off again within a second.
        member.command(QStringLiteral("camera"));
        WAIT_VERIFY(memberSends('v'));
        member.command(QStringLiteral("camera"));
        WAIT_VERIFY(!memberSends('v'));
        TestSupport::quietWindow(kSilentMemberMs);
        QVERIFY(tile && host.wall()->videoView(kMember) == tile);
        QCOMPARE(host.wall()->videoKeys(), order);
        QVERIFY(tile->isCameraCoverShown());
        QVERIFY(tile->isMuteShown());

        // The microphone alone back: the member is heard on its tile, which keeps the cover.
        member.command(QStringLiteral("mic"));
        WAIT_VERIFY(memberSends('a'));
        WAIT_VERIFY(!tile->isMuteShown());
        WAIT_VERIFY(tile->isSpeakingShown());
        QVERIFY(tile->isCameraCoverShown());
        QCOMPARE(host.wall()->videoKeys(), order);

        // The camera back: its pictures in the same tile, in the same place.
        const int before = framesIn(tile);
        member.command(QStringLiteral("camera"));
        WAIT_VERIFY(!tile->isCameraCoverShown());
        WAIT_VERIFY(framesIn(tile) > before + 5);
        QVERIFY(tile && host.wall()->videoView(kMember) == tile);
        QCOMPARE(host.wall()->videoKeys(), order);

        // "结束互动": the member leaves the stage, and its tile the wall.
        member.command(QStringLiteral("end"));
        WAIT_COMPARE(host.wall()->videoKeys(), (QStringList{kHost, kGuest}));
        QVERIFY(!tile);

        speaker.exitRoom();
        member.stop();
        host.window->closeLive();
        WAIT_VERIFY(!host.window);
    }

    void musicStopsWithTheStage()
    {
        QTemporaryDir dir;
        const QString music = dir.filePath(QStringLiteral("music.wav"));
        QVERIFY(TestSupport::writeToneWav(music, 10, 2000)); // ten seconds of a quiet tone
        PZSingleton *session = PZSingleton::getInstance();
        TestSupport::RecordingAlerts alerts;
        session->setAlertPresenter(&alerts);
        TestSupport::signInAs(m_servers.standin(),
                              kGuest); // the live window still takes the signed-in session from the global

        av::GstAvEngine engine(av::AvEngineOptions{QUrl(), false, true, false});
        QSignalSpy streams(&engine, &av::GstAvEngine::streamChanged);
        QPointer<VLMMainWindowController> window = openConsole(engine);
        VLMMainViewController *console = window->contentViewController();
        console->stageController()->setSheets(std::make_unique<AcceptingSheets>());
        WAIT_VERIFY(console->displayVC() && console->liveBottomToolsVC());
        WAIT_VERIFY(console->displayVC()->isEnterRoom());

        // The host invites the speaker, who accepts and sends its sound.
        standin::StandinRoom::of(m_servers.standin())->injectAs(kHost, peerCommand(kGuest, 2049));
        const auto ownSoundSent = [&streams] {
            for (const QList<QVariant> &s : std::as_const(streams))
                if (s.at(0).toString() == kGuest && s.at(1).value<char>() == 'a' && s.at(2).toBool())
                    return true;
            return false;
        };
        WAIT_VERIFY(ownSoundSent());

        console->showVideoSetingWindow();
        CloudSetingViewController *settings = console->videoSetingWindowC()->cloudSetVC();
        QVERIFY(settings);
        settings->addFiles({music});
        QVERIFY(settings->playList().isBGMPlaying());
        QCOMPARE(settings->playOrStopBtn()->text(), QStringLiteral("停止音乐"));

        // "结束互动": the sent sound stops, and the music with it.
        console->liveBottomToolsVC()->endInteraction();
        WAIT_COMPARE(settings->playOrStopBtn()->text(), QStringLiteral("开始播放"));
        QVERIFY(!settings->playList().isBGMPlaying());
        QVERIFY(!engine.isPublishingAudio());
        // Off stage there is no sound to mix the music into: the play button does not begin it.
        settings->stopBGMBtnClick();
        QVERIFY(!settings->playList().isBGMPlaying());

        console->closeLive();
        WAIT_VERIFY(!window);
        session->setAlertPresenter(nullptr);
    }

    void lostMediaServerIsShown()
    {
        PZSingleton *session = PZSingleton::getInstance();
        TestSupport::RecordingAlerts alerts;
        session->setAlertPresenter(&alerts);
        session->setAccesstoken(m_servers.standin()
                                    .issueTokens(kHost)
                                    .access); // the live window still takes the signed-in session from the global
        UserModel user;
        user.user_id = kHost;
        session->setUsermodel(user);
        av::GstAvEngine hostEngine(av::AvEngineOptions{QUrl(), false, false, false});
        QPointer<VLMMainWindowController> window = openConsole(hostEngine);
        VLMMainViewController *console = window->contentViewController();
        WAIT_VERIFY(console->displayVC() && console->displayVC()->isEnterRoom());
        QPointer<VLMLiveDisplayViewController> wall = console->displayVC();

        const quint32 room = session->liveInfo()->video.room_id.toUInt();
        av::GstAvEngine guest(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        av::EnterRoomParams params;
        params.userId = kGuest;
        params.userSig = m_servers.signatureFor(kGuest, room);
        params.roomId = room;
        guest.enterRoom(params, av::AppScene::VideoCall);
        QWidget preview;
        guest.startLocalPreview(&preview);
        const auto framesOfGuest = [&] {
            VLMVideoView *tile = wall->videoView(kGuest);
            auto *surface = tile ? tile->contentView()->findChild<av::VideoSurface *>() : nullptr;
            return surface ? surface->frameCount() : 0;
        };
        WAIT_VERIFY(framesOfGuest() > 5);
        const auto hostSignal = [&] { return wall->videoView(kHost)->netImageName(); };
        const auto noticeShown = [&] {
            HNQProgressHUD *hud = HNQProgressHUD::shared();
            return hud && hud->isVisible() && hud->parentWidget() == wall
                   && hud->titleLabel()->text() == VLMLiveDisplayViewController::kMediaConnectionLostText;
        };
        WAIT_VERIFY(hostSignal() != QLatin1String("net_signal_6") && hostSignal() != QLatin1String("net_signal_0"));
        QVERIFY(!noticeShown());
        const auto menuQuality = [console] { return console->menuVC()->quality()->imageName(); };
        WAIT_COMPARE(menuQuality(), QStringLiteral("quality"));

        // The server goes: the signals and the side menu's icon show no connection, and the notice says that the
        // client tries again. The guest keeps its tile.
        QPointer<VLMVideoView> guestTile = wall->videoView(kGuest);
        m_servers.stopMediaServer();
        WAIT_VERIFY(noticeShown());
        QCOMPARE(hostSignal(), QStringLiteral("net_signal_6"));
        QCOMPARE(menuQuality(), QStringLiteral("quality_red"));
        // Quality reports and statistics meanwhile keep it so.
        TestSupport::quietWindow(2500);
        QCOMPARE(hostSignal(), QStringLiteral("net_signal_6"));
        QCOMPARE(menuQuality(), QStringLiteral("quality_red"));
        QVERIFY(noticeShown());
        QVERIFY(guestTile && wall->videoView(kGuest) == guestTile);
        QCOMPARE(guestTile->netImageName(), QStringLiteral("net_signal_6"));

        // Back: both clients rejoin by themselves, the notice goes and the signal with it; the guest shows again.
        QVERIFY2(m_servers.restartMediaServer(), qPrintable(m_servers.janus().error()));
        WAIT_VERIFY(!noticeShown());
        QVERIFY(hostSignal() != QLatin1String("net_signal_6"));
        QCOMPARE(menuQuality(), QStringLiteral("quality"));
        const int before = framesOfGuest();
        WAIT_VERIFY(framesOfGuest() > before + 5);
        QVERIFY2(alerts.texts.isEmpty(), qPrintable(alerts.last()));

        console->closeLive();
        WAIT_VERIFY(!window);
        guest.exitRoom();
        session->setAlertPresenter(nullptr);
    }

private:
    // The console of live 501 for the signed-in user, on the given engine, which is handed the live's media server.
    QPointer<VLMMainWindowController> openConsole(av::GstAvEngine &engine)
    {
        QPointer<VLMMainWindowController> window =
            new VLMMainWindowController(PZSingleton::getInstance()->session(), nullptr);
        window->contentViewController()->setCloudClient(&engine);
        connect(&window->contentViewController()->startSequence(), &ConsoleStartSequence::mediaServerReceived, &engine,
                [&engine](const QUrl &server) { engine.setRoomServer(server); });
        PZSingleton::getInstance()->setMainWindowC(window.data());
        window->setLiveID(QStringLiteral("501"));
        window->show();
        return window;
    }

    TestSupport::AvTestServer m_servers;
};

QTEST_MAIN(TstConsoleWallMedia)
#include "tst_console_wall_media.moc"
