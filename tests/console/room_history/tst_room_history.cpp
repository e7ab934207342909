// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The host enters its live while the room's chat history is longer than one of the stand-in's WebSocket fragments
// (512 KiB), so that the page arrives in fragments that end inside Chinese characters: the console stays in the room
// and its chat pane shows the whole page.
#include "console/VLMMainViewController.h"
#include "core/session/PZSingleton.h"

#include "RecordingAlerts.h"
#include "RoomTestKit.h"
#include "TestWaits.h"

#include <QPointer>

using namespace roomtest;

class TstRoomHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        // The panels still take the user, the token and the alerts through the global, as in the application.
        PZSingleton::getInstance()->setSession(&m_session);
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void cleanupTestCase()
    {
        delete m_main.data();
        PZSingleton::getInstance()->setSession(nullptr);
    }

    void hostEntersWithAHistoryPageInFragments()
    {
        // A guest writes eight long chats from its own client; each reaches the room as one frame.
        UserSession guestSession;
        LiveContext guestLive;
        signIn(m_standin, guestSession, guestLive, QLatin1String(kGuest));
        CallLog guestLog;
        RecordingDelegate guestDelegate(guestLog);
        VLMSocketManage guest(guestLive, guestSession);
        guestDelegate.hub = &guest;
        guest.setConnectionTiming(fastTiming());
        guest.setDelegate(&guestDelegate);
        guest.initSocket();
        WAIT_VERIFY(guestLog.calls.contains(QStringLiteral("joined")));
        QStringList chats;
        for (int i = 0; i < 8; ++i) {
            chats.append(QString::number(i) + QStringLiteral("长").repeated(30000));
            QCOMPARE(guest.socketSendMsgWith(chats.last()), RoomSend::Written);
        }
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("push_message_text")).size(), 8);
        QCOMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("push_message_text"))
                     .last()
                     .object[QStringLiteral("params")][QStringLiteral("message")]
                     .toString(),
                 chats.last());

        // The host's console joins; the history page (over 700 KB) comes in fragments cut inside characters.
        TestSupport::signInAs(m_standin, m_session, QLatin1String(kHost));
        m_main = new VLMMainViewController(m_session, nullptr);
        LiveContext &live = m_main->liveContext();
        live.setLiveInfo(demoLive(true), QLatin1String(kHost));
        live.setCurrentLiveID(QStringLiteral("501"));
        live.setSelfIsHost(true);
        m_main->resize(1000, 700);
        m_main->initChatViewController();
        m_main->hub().setConnectionTiming(fastTiming());
        m_main->hub().setDelegate(m_main);
        m_main->hub().initSocket();
        WAIT_COMPARE(m_main->chatVC()->dataArray().size(), 8);
        QStringList shown;
        for (const TopicMessageModel &m : m_main->chatVC()->dataArray())
            shown.append(m.content);
        QVERIFY(shown == chats);
        TestSupport::quietWindow(200);
        QVERIFY(m_main);
        QVERIFY(m_main->hub().connection()->isOpen());
        int hostOpenings = 0;
        for (const auto &h : m_room->handshakes())
            hostOpenings += h.uasid == QLatin1String(kHost);
        QCOMPARE(hostOpenings, 1);
        QVERIFY(!m_alerts.texts.contains(QStringLiteral("与服务器断开连接")));
    }

private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    UserSession m_session;
    TestSupport::RecordingAlerts m_alerts;
    QPointer<VLMMainViewController> m_main;
};

QTEST_MAIN(TstRoomHistory)
#include "tst_room_history.moc"
