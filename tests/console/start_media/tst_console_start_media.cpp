// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The console's start on both audio/video paths against the stand-in and a real room media server: what the start
// leaves behind (signature, privilege string, media server, the older stack logged in) is what the server accepts
// when the live's room is entered.
#include "console/start/ConsoleStartSequence.h"

#include "core/api/NQAPIClient.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/GstLegacyAvStack.h"

#include "AvTestServer.h"
#include "SignedIn.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QTest>

using Step = ConsoleStartSequence::Step;

namespace {

class QuietHost : public ConsoleStartHost {
public:
    QStringList alerts;
    void showProgress(const QString &) override { }
    void dismissProgress() override { }
    void showAlert(const QString &text) override { alerts << text; }
    void setWindowTitle(const QString &) override { }
    void initMenuViewController() override { }
    void initChatViewController() override { }
    void connectRoom() override { }
    void becomeHubDelegate() override { }
    void closeLive() override { }
};

struct EnterResults : av::CloudAvClientDelegate {
    QList<int> results;
    void onEnterRoom(int result) override { results << result; }
};

} // namespace

class TstConsoleStartMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_servers.standin()));
        NQAPIClient::sharedInstance()->setSession(&m_session);
        QVERIFY2(m_servers.startMediaServer(), qPrintable(m_servers.janus().error()));
    }

    // Legacy path (live 502, its host 10002): the older stack is initialised and logged in, and the host's room
    // is then created on the media server the signature reply named.
    void legacyPath()
    {
        logInAs(QStringLiteral("10002"));
        av::GstLegacyAvStack stack(av::AvEngineOptions{QUrl(), false, false, false});
        QuietHost host;
        ConsoleStartSequence start(host, m_live, m_session, &stack);
        connect(&start, &ConsoleStartSequence::mediaServerReceived, &stack,
                [&stack](const QUrl &server) { stack.engine().setRoomServer(server); });
        start.start(QStringLiteral("502"));
        WAIT_COMPARE(start.step(), Step::Connecting);
        QVERIFY(host.alerts.isEmpty());
        QCOMPARE(start.mediaServer(), m_servers.roomServer());
        QVERIFY(m_session.isInitLiveSDK());

        av::LegacyLiveOptions options;
        options.controlRole = QStringLiteral("LiveMaster");
        int result = -1;
        stack.createRoom(
            880502, options, [&] { result = 0; }, [&](const QString &, int code, const QString &) { result = code; });
        WAIT_VERIFY(result != -1);
        QCOMPARE(result, 0);
        QCOMPARE(stack.currentRoomNum(), 880502);
        int quit = -1;
        stack.quitRoom([&] { quit = 0; }, [&](const QString &, int code, const QString &) { quit = code; });
        WAIT_VERIFY(quit != -1);
    }

    // Cloud path (live 501, its host 10001): the signature and the room privilege enter the live's room.
    void cloudPath()
    {
        logInAs(QStringLiteral("10001"));
        QuietHost host;
        ConsoleStartSequence start(host, m_live, m_session, nullptr);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Connecting);

        av::GstAvEngine engine(av::AvEngineOptions{start.mediaServer(), false, false, false});
        EnterResults entered;
        engine.setDelegate(&entered);
        av::EnterRoomParams params;
        params.appId = 1400000001;
        params.userId = QStringLiteral("10001");
        params.userSig = m_live.avSig();
        params.privateMapKey = m_live.privMapEncrypt();
        params.roomId = m_live.liveInfo()->video.room_id.toUInt();
        engine.enterRoom(params, av::AppScene::VideoCall);
        WAIT_VERIFY(!entered.results.isEmpty());
        QVERIFY2(entered.results.first() >= 0, qPrintable(QString::number(entered.results.first())));
        engine.exitRoom();
    }

private:
    void logInAs(const QString &userId)
    {
        m_live = LiveContext();
        TestSupport::signInAs(m_servers.standin(), m_session, userId);
    }

    TestSupport::AvTestServer m_servers;
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstConsoleStartMedia)
#include "tst_console_start_media.moc"
