// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// End to end on the stand-in and a real room media server: a host opens a cloud live, the wall enters the
// audio/video room on the real engine and shows the host's preview tile; a second member goes on stage and its tile
// appears on the host's wall; closing the live leaves no room, tile or window behind.
#include "console/VLMMainWindowController.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"
#include "platform/av/GstAvEngine.h"
#include "signalling/hub/VLMSocketManage.h"

#include "AvTestServer.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QTest>

namespace {

const QString kHost = QStringLiteral("10001");
const QString kGuest = QStringLiteral("10003");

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
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(m_servers.standin().issueTokens(kHost).access);
        UserModel user;
        user.user_id = kHost;
        session->setUsermodel(user);

        av::GstAvEngine hostEngine(av::AvEngineOptions{QUrl(), false, false, false});
        QPointer<VLMMainWindowController> window = new VLMMainWindowController(nullptr);
        VLMMainViewController *console = window->contentViewController();
        console->setCloudClient(&hostEngine);
        connect(&console->startSequence(), &ConsoleStartSequence::mediaServerReceived, &hostEngine,
                [&hostEngine](const QUrl &server) { hostEngine.setRoomServer(server); });
        session->setMainWindowC(window);
        window->setLiveID(QStringLiteral("501"));
        window->show();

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

        console->closeLive();
        QVERIFY(!hostEngine.isInRoom());
        QVERIFY(!VLMSocketManage::getInstance()->socketIsConnected());
        QCOMPARE(session->mainWindowC(), nullptr);
        WAIT_VERIFY(!window);
        QVERIFY(!wall);
        QVERIFY(!guestTile);
        guest.exitRoom();
    }

private:
    TestSupport::AvTestServer m_servers;
};

QTEST_MAIN(TstConsoleWallMedia)
#include "tst_console_wall_media.moc"
