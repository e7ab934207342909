// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// End to end on the older stack, against the stand-in and a real room media server: the host of a legacy live
// creates its room; a guest opens the live in the console, whose wall joins the room and shows the host's camera;
// the guest goes on stage, the host sees its camera, and "结束互动" takes it off stage again; closing leaves the
// room.
#include "console/VLMMainWindowController.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"
#include "platform/av/GstLegacyAvStack.h"
#include "platform/av/VideoSurface.h"
#include "signalling/hub/VLMSocketManage.h"

#include "AvTestServer.h"
#include "RecordingAlerts.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QPushButton>
#include <QTest>

namespace {

constexpr int kRoom = 880502;
const QString kHost = QStringLiteral("10002");
const QString kGuest = QStringLiteral("10003");

struct Events : av::LegacyRoomListener {
    QStringList seen;
    bool onEndpointsUpdateInfo(av::LegacyEvent event, const QList<av::LegacyEndpoint> &endpoints) override
    {
        for (const av::LegacyEndpoint &e : endpoints)
            seen.append(QStringLiteral("%1:%2").arg(int(event)).arg(e.identifier));
        return !endpoints.isEmpty();
    }
};

int frames(const VLMVideoView *tile)
{
    const QWidget *view = tile ? tile->videoRenderView() : nullptr;
    const auto *surface = view ? view->findChild<av::VideoSurface *>() : nullptr;
    return surface ? surface->frameCount() : 0;
}

} // namespace

class TstConsoleLegacyMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_servers.standin()));
        QVERIFY2(m_servers.startMediaServer(), qPrintable(m_servers.janus().error()));
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }

    void guestGoesOnStageAndOff()
    {
        // The host creates the room with camera and microphone.
        av::GstLegacyAvStack hostStack(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        Events hostEvents;
        int initCode = -1;
        hostStack.initSdk(1400000001, [&initCode](int code) { initCode = code; });
        WAIT_COMPARE(initCode, 0);
        QVERIFY(
            run([&](auto ok, auto fail) { hostStack.login(kHost, m_servers.signatureFor(kHost, kRoom), ok, fail); }));
        av::LegacyLiveOptions options;
        options.controlRole = QStringLiteral("LiveMaster");
        options.autoCamera = true;
        options.autoMic = true;
        options.memberStatusListener = &hostEvents;
        QVERIFY(run([&](auto ok, auto fail) { hostStack.createRoom(kRoom, options, ok, fail); }));

        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(m_servers.standin().issueTokens(kGuest).access);
        UserModel user;
        user.user_id = kGuest;
        session->setUsermodel(user);

        av::GstLegacyAvStack guestStack(av::AvEngineOptions{QUrl(), false, true, false});
        QPointer<VLMMainWindowController> window =
            new VLMMainWindowController(PZSingleton::getInstance()->session(), &guestStack);
        VLMMainViewController *console = window->contentViewController();
        connect(&console->startSequence(), &ConsoleStartSequence::mediaServerReceived, &guestStack,
                [&guestStack](const QUrl &server) { guestStack.engine().setRoomServer(server); });
        session->setMainWindowC(window.data());
        window->setLiveID(QStringLiteral("502"));
        window->show();

        WAIT_VERIFY(console->displayVC() && console->liveBottomToolsVC());
        QPointer<VLMLiveDisplayViewController> wall = console->displayVC();
        LiveBottomToolsViewController *bar = console->liveBottomToolsVC();
        // The guest's wall joins the host's room and shows the host's camera.
        WAIT_VERIFY(wall->isJoinRoomSuccess());
        QVERIFY(m_alerts.texts.isEmpty());
        WAIT_VERIFY(frames(wall->videoView(QStringLiteral("10002_camera"))) > 3);

        // On stage: the bar opens its stage buttons, the wall runs the stage chain, the host sees the camera.
        VLMOnlineUserModel own;
        own.uasid = kGuest;
        own.interactStatus = VLMOnlineUserModel::OnStage;
        emit console->hub().UserStatusChange(own);
        QVERIFY(bar->btn_mic()->isEnabled());
        QVERIFY(!bar->cancelHoldMic()->isHidden());
        wall->upCameraVideo();
        WAIT_VERIFY(hostEvents.seen.contains(QStringLiteral("3:10003")));
        QVERIFY(guestStack.isCameraOn());
        WAIT_VERIFY(guestStack.isMicOn());
        WAIT_VERIFY(wall->videoView(QStringLiteral("10003_camera")));

        // "结束互动": off stage once the stack has stopped sending.
        bar->endInteraction();
        WAIT_VERIFY(hostEvents.seen.contains(QStringLiteral("4:10003")));
        WAIT_VERIFY(bar->cancelHoldMic()->isHidden());
        QVERIFY(!guestStack.isCameraOn());
        QVERIFY(!guestStack.isMicOn());
        QVERIFY(!bar->btn_mic()->isEnabled());
        QVERIFY(bar->btn_upHand()->isEnabled());
        QCOMPARE(guestStack.currentRoomNum(), kRoom);

        console->closeLive();
        WAIT_COMPARE(guestStack.currentRoomNum(), 0);
        WAIT_VERIFY(!window);
        QVERIFY(!wall);
        QVERIFY(run([&](auto ok, auto fail) { hostStack.quitRoom(ok, fail); }));
    }

private:
    static bool run(const std::function<void(av::LegacySuccess, av::LegacyFailure)> &call)
    {
        return TestSupport::legacyCallSucceeds(call);
    }

    TestSupport::AvTestServer m_servers;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstConsoleLegacyMedia)
#include "tst_console_legacy_media.moc"
