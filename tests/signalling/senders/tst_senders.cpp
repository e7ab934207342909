// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Every room action and peer command the hub sends, as the stand-in's room server receives it, what a send
// reports when it cannot be written, and what becomes of each while the room rejoins.
#include "RoomTestKit.h"
#include "TestWaits.h"

#include <QSignalSpy>

using namespace roomtest;

namespace {

struct SenderCase {
    const char *name;
    std::function<RoomSend(VLMSocketManage *)> send;
    const char *expected; // the whole envelope as received
};

const QList<SenderCase> &senderCases()
{
    using H = VLMSocketManage;
    static const QList<SenderCase> cases{
        {"grab_mic", [](H *h) { return h->socketSendUpHand(); },
         R"({"action":"grab_mic","type":"room","room_id":"880501"})"},
        {"grab_mic_cancel", [](H *h) { return h->socketSendDownHand(); },
         R"({"action":"grab_mic_cancel","type":"room","room_id":"880501"})"},
        {"hold_mic_recovery", [](H *h) { return h->afterReconnectRequest(); },
         R"({"action":"hold_mic_recovery","type":"room","room_id":"880501"})"},
        {"invite_mic takes one id", [](H *h) { return h->socketSendInviteUser(QStringLiteral("123")); },
         R"({"action":"invite_mic","type":"room","room_id":"880501","params":{"target":"123"}})"},
        {"invite_mic_cancel", [](H *h) { return h->socketSendCancelInviteUser(QStringLiteral("123")); },
         R"({"action":"invite_mic_cancel","type":"room","room_id":"880501","params":{"target":"123"}})"},
        {"hold_mic", [](H *h) { return h->socketSendUpInteract(QStringLiteral("123")); },
         R"({"action":"hold_mic","type":"room","room_id":"880501","params":{"target":"123"}})"},
        {"hold_mic_suspend", [](H *h) { return h->socketSendDownInteract(QStringLiteral("123")); },
         R"({"action":"hold_mic_suspend","type":"room","room_id":"880501","params":{"target":"123"}})"},
        {"speaker role",
         [](H *h) {
             return h->socketSendExecuteEnabledChangeSpeakerToUserID(QStringLiteral("10003"), QStringLiteral("guest"));
         },
         R"({"action":"push_speaker_sync","type":"room","room_id":"880501","params":{"target":"10003","role":"guest"}})"},
        {"chat page older than an id",
         [](H *h) {
             return h->socketGetChatMsgWithFirst_detail_id(QStringLiteral("41"), QString(), QStringLiteral("1"));
         },
         R"({"action":"pull_history_message","type":"room","room_id":"880501","params":{"first_detail_id":"41","reverse":"1"}})"},
        {"chat message", [](H *h) { return h->socketSendMsgWith(QStringLiteral("大家好 <b>")); },
         R"({"action":"push_message_text","type":"room","room_id":"880501","params":{"message":"大家好 <b>"}})"},
        {"layout normal has no reset", [](H *h) { return h->socketSendPsuhLayout(QStringLiteral("normal")); },
         R"({"action":"push_layout_sync","type":"room","room_id":"880501","params":{"raw":{"layout":"normal"}}})"},
        {"layout ppt with presenter",
         [](H *h) {
             return h->socketSendPsuhLayout(QStringLiteral("ppt"), object(R"({"folder_id":"9","speak_id":"10001"})"));
         },
         R"({"action":"push_layout_sync","type":"room","room_id":"880501","params":{"raw":{"layout":"ppt",
             "ppt_folder_speak":{"folder_id":"9","speak_id":"10001"}},"reset":{"layout":"normal"},"auto_reset":"true"}})"},
        {"live status uses the live's room",
         [](H *h) {
             h->setRoomID(QStringLiteral("999"));
             const RoomSend sent = h->socketSendPushLiveStatus(true, false);
             h->setRoomID(QLatin1String(kRoomId));
             return sent;
         },
         R"({"action":"push_live_status","type":"room","room_id":"880501","params":{"push_status":"1",
             "device_info":{"mic_in_use":"normal","cam_in_use":""}}})"},
        {"media sync in the given room",
         [](H *h) { return h->socketSendPushMediaSyncWithRaw(object(R"({"page_fileid":3})"), QStringLiteral("777")); },
         R"({"action":"push_media_sync","type":"room","room_id":"777","params":{"raw":{"page_fileid":3}}})"},
        {"last slide page", [](H *h) { return h->socketSendPullLastSlidePageWithRoomid(QStringLiteral("777")); },
         R"({"action":"pull_media_sync","type":"room","room_id":"777"})"},
        {"share start",
         [](H *h) {
             const RoomSend sent = h->socketSendSharedScreen();
             return h->isShareScreen() ? sent : RoomSend::Refused;
         },
         R"({"action":"push_share_sync","type":"room","room_id":"880501","params":{"share_type":2}})"},
        {"share stop",
         [](H *h) {
             const RoomSend sent = h->socketSendSharedScreenCancel();
             return h->isShareScreen() ? RoomSend::Refused : sent;
         },
         R"({"action":"push_share_cancel","type":"room","room_id":"880501"})"},
        {"left the stage", [](H *h) { return h->socketSendUserStopInteractSuccess(); },
         R"({"action":"hold_mic_cancel","type":"room","room_id":"880501"})"},
        {"2049 takes a list and the inviter's name",
         [](H *h) { return h->socketSendInviteInteractToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],
             "raw":{"cmd":2049,"msg":"王主播 邀请您参与视频互动"}}})"},
        {"2050", [](H *h) { return h->socketSendCancelInteractToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],
             "raw":{"cmd":2050,"msg":"您已经被 王主播 结束视频互动"}}})"},
        {"2051", [](H *h) { return h->socketSendAgreeInviteToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],
             "raw":{"cmd":2051,"msg":"王主播 成功加入了视频互动"}}})"},
        {"2052", [](H *h) { return h->socketSendRejectInviteToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],
             "raw":{"cmd":2052,"msg":"王主播 拒绝了视频互动"}}})"},
        {"2057", [](H *h) { return h->socketSendCancelInviteToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],
             "raw":{"cmd":2057,"msg":"王主播 已取消您的互动邀请"}}})"},
        {"3001", [](H *h) { return h->socketSendExecuteDisabledMicToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],"raw":{"cmd":3001}}})"},
        {"3003", [](H *h) { return h->socketSendExecuteEnabledMicToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],"raw":{"cmd":3003}}})"},
        {"3004", [](H *h) { return h->socketSendExecuteEnabledCameraToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],"raw":{"cmd":3004}}})"},
        {"3005", [](H *h) { return h->socketSendExecuteDisabledCameraToUserID(QStringLiteral("123")); },
         R"({"action":"send_to_room_member","type":"room","room_id":"880501","params":{"target":["123"],"raw":{"cmd":3005}}})"},
        {"3006 surveys", [](H *h) { return h->socketChangeSurveyWith(QJsonArray{object(R"({"id":1,"show":"1"})")}); },
         R"({"action":"send_to_all_room_member","type":"room","room_id":"880501","params":{"raw":{"cmd":3006,
             "items":[{"id":1,"show":"1"}]}}})"},
        {"3009 gift", [](H *h) { return h->socketSendGift(object(R"({"gift_id":5})"), QStringLiteral("礼物5未送达")); },
         R"({"action":"send_to_all_room_member","type":"room","room_id":"880501","params":{"raw":{"cmd":3009,
             "data":{"gift_id":5}}}})"},
        {"caller-built envelope",
         [](H *h) {
             return h->socketSendCustomData(RoomMessage::PullLiveSurveyStatistics, object(R"({"type":"room",
                 "room_id":"880501","params":{"survey_id":"1","question_id":"2"}})"));
         },
         R"({"action":"pull_live_survey_statistics","type":"room","room_id":"880501",
             "params":{"survey_id":"1","question_id":"2"}})"},
    };
    return cases;
}

} // namespace

class TestSenders : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    CallLog m_log;
    std::unique_ptr<RecordingDelegate> m_delegate;
    UserSession m_session;
    LiveContext m_live;
    std::unique_ptr<VLMSocketManage> m_hub;
    VLMSocketManage *hub() { return m_hub.get(); }

    // A new hub of its own, in the room as the host; its retries wait `retryMs`.
    void openAsHost(int retryMs = 60)
    {
        m_hub = std::make_unique<VLMSocketManage>(m_live, m_session);
        hub()->setAlertPresenter(std::make_unique<RecordingPresenter>(m_log));
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), retryMs));
        m_delegate->hub = hub();
        m_room->reset();
        m_log.calls.clear();
        signIn(m_standin, m_session, m_live, QLatin1String(kHost));
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kHost), QStringLiteral("pull_history_message")).size(), 1);
        m_room->clearFrames();
    }

private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        m_delegate = std::make_unique<RecordingDelegate>(m_log);
        openAsHost();
    }
    void cleanupTestCase() { m_hub.reset(); }

    void envelope_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < senderCases().size(); ++i)
            QTest::newRow(senderCases().at(i).name) << i;
    }
    void envelope()
    {
        QFETCH(int, index);
        const SenderCase &c = senderCases().at(index);
        m_room->clearFrames();
        QCOMPARE(c.send(hub()), RoomSend::Written);
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kHost)).size(), 1);
        const QJsonObject sent = m_room->framesOf(QLatin1String(kHost)).first().object;
        QCOMPARE(compact(sent), compact(object(c.expected)));
        // Written pretty-printed, one member per line.
        QVERIFY(m_room->framesOf(QLatin1String(kHost)).first().text.contains(QLatin1Char('\n')));
    }

    void giverSeesOwnGiftOnce()
    {
        m_log.calls.clear();
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":7})"), QStringLiteral("礼物7未送达")), RoomSend::Written);
        // The server's echo of the gift comes back from the giver and is not shown again.
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kHost), QStringLiteral("send_to_all_room_member")).size(), 1);
        TestSupport::quietWindow(100);
        // Only the gift calls count: room traffic of the earlier cases may still be arriving.
        const QStringList gifts = m_log.calls.filter(QRegularExpression(QStringLiteral("^gift ")));
        QCOMPARE(gifts, QStringList{QStringLiteral(R"(gift {"gift_id":7})")});
    }

    void sendsFailWithoutOpenSocket()
    {
        // Server closed the socket: the transport stays, its socket is not open.
        m_room->close(QLatin1String(kHost));
        WAIT_VERIFY(!hub()->connection()->isOpen());
        m_log.calls.clear();
        hub()->setIsShareScreen(false);
        QCOMPARE(hub()->socketSendSharedScreen(), RoomSend::Refused);
        QVERIFY(!hub()->isShareScreen());
        hub()->setIsShareScreen(true);
        QCOMPARE(hub()->socketSendSharedScreenCancel(), RoomSend::Refused);
        QVERIFY(hub()->isShareScreen());
        QCOMPARE(hub()->socketSendUserStopInteractSuccess(), RoomSend::Refused);
        QVERIFY(!hub()->isShareScreen()); // cleared before the send, whatever the send does
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":8})"), QStringLiteral("礼物8未送达")), RoomSend::Refused);
        QVERIFY(!m_log.calls.contains(QStringLiteral(R"(gift {"gift_id":8})")));

        // No transport at all: every sender reports failure.
        hub()->closeSocket();
        for (const SenderCase &c : senderCases())
            QVERIFY2(c.send(hub()) == RoomSend::Refused, c.name);
        QCOMPARE(hub()->joinRoomWithID(QStringLiteral("42")), RoomSend::Refused);
        QCOMPARE(hub()->roomID(), QStringLiteral("42")); // kept for the join once the socket opens
        openAsHost();
    }

    // While the room rejoins (the connection is retried, or the socket has reopened but the join is unanswered)
    // nothing is written. What states the client's own facts (a declined invitation among them) is kept and written in
    // order once the room has answered the rejoin (of the device state only the newest); the giver sees its gift only
    // then. Commands that act on the room's state are refused and the console is told; page sync and the hub's own
    // requests are let go.
    void commandsWhileTheRoomRejoins()
    {
        constexpr int kRetryWhenTheTestSays = 600000;
        openAsHost(kRetryWhenTheTestSays);
        QSignalSpy refused(hub(), &VLMSocketManage::commandRefused);
        m_room->ignoreNextJoins(1); // the first reopening stays unanswered
        m_room->drop(QLatin1String(kHost));
        WAIT_VERIFY(hub()->connection()->isRetryPending());
        QVERIFY(hub()->isRejoining());
        m_room->clearFrames();
        m_log.calls.clear();

        const QStringList keptActions{"push_live_status", "push_share_sync",         "push_share_cancel",
                                      "hold_mic_cancel",  "send_to_all_room_member", "send_to_room_member"};
        const QStringList lostActions{"hold_mic_recovery", "pull_history_message", "push_media_sync",
                                      "pull_media_sync"};
        QStringList expectedRefusals;
        QList<QJsonObject> kept;
        QStringList keptInOrder;
        for (const SenderCase &c : senderCases()) {
            const QJsonObject envelope = object(c.expected);
            const QString action = envelope.value(QStringLiteral("action")).toString();
            const int cmd = envelope[QStringLiteral("params")][QStringLiteral("raw")][QStringLiteral("cmd")].toInt();
            // Of the peer commands only a gift's broadcast and the decline of an invitation are kept.
            const bool keep =
                keptActions.contains(action)
                && (action == QLatin1String("send_to_all_room_member") ? cmd == RoomWire::cmdOf(RoomMessage::Gift)
                    : action == QLatin1String("send_to_room_member") ? cmd == RoomWire::cmdOf(RoomMessage::RejectInvite)
                                                                     : true);
            QVERIFY2(c.send(hub()) == (keep ? RoomSend::Kept : RoomSend::Refused), c.name);
            if (keep) {
                kept.append(envelope);
                keptInOrder.append(action);
            } else if (!lostActions.contains(action))
                expectedRefusals.append(action);
        }
        QStringList refusals;
        for (const QList<QVariant> &signal : std::as_const(refused))
            refusals.append(signal.first().toString());
        QCOMPARE(refusals, expectedRefusals);
        QCOMPARE(hub()->keptActions(), keptInOrder);
        // The newest device state replaces the one kept before it.
        QCOMPARE(hub()->socketSendPushLiveStatus(true, true), RoomSend::Kept);
        kept.append(kept.takeFirst());
        kept.last()[QStringLiteral("params")] = object(R"({"push_status":"1",
            "device_info":{"mic_in_use":"normal","cam_in_use":"normal"}})");

        // Reopened, the join unanswered: still nothing but the join is written.
        hub()->connection()->threeMinConnect();
        WAIT_VERIFY(hub()->connection()->isAwaitingJoin());
        QVERIFY(hub()->isRejoining());
        QCOMPARE(hub()->socketSendUpHand(), RoomSend::Refused);
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":9})"), QStringLiteral("礼物9未送达")), RoomSend::Kept);
        kept.append(object(R"({"action":"send_to_all_room_member","type":"room","room_id":"880501",
            "params":{"raw":{"cmd":3009,"data":{"gift_id":9}}}})"));
        TestSupport::quietWindow(100);
        for (const auto &frame : m_room->framesOf(QLatin1String(kHost)))
            QCOMPARE(frame.object.value(QStringLiteral("action")).toString(), QStringLiteral("join_room"));
        QVERIFY(m_log.calls.filter(QRegularExpression(QStringLiteral("^gift "))).isEmpty());

        // The room answers the next join: the kept commands follow it, in order, once each.
        hub()->connection()->threeMinConnect();
        WAIT_VERIFY(!hub()->isRejoining());
        const auto keptWritten = [this, &keptActions] {
            QList<QJsonObject> written;
            for (const auto &frame : m_room->framesOf(QLatin1String(kHost)))
                if (keptActions.contains(frame.object.value(QStringLiteral("action")).toString()))
                    written.append(frame.object);
            return written;
        };
        WAIT_COMPARE(keptWritten().size(), kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            QCOMPARE(compact(keptWritten().at(i)), compact(kept.at(i)));
        QVERIFY(hub()->keptActions().isEmpty());
        QVERIFY(m_room->framesOf(QLatin1String(kHost), QStringLiteral("grab_mic")).isEmpty());
        QCOMPARE(m_log.calls.filter(QRegularExpression(QStringLiteral("^gift "))),
                 (QStringList{QStringLiteral(R"(gift {"gift_id":5})"), QStringLiteral(R"(gift {"gift_id":9})")}));

        // The room drops again: what is kept is bounded, and goes with the session when the live closes; the giver
        // is told, in one notice, which paid gifts did not reach the room (each gift by what its sender said, with
        // how many times), and the device state needs no word.
        m_room->drop(QLatin1String(kHost));
        WAIT_VERIFY(hub()->connection()->isRetryPending());
        refused.clear();
        QCOMPARE(hub()->socketSendPushLiveStatus(false, false), RoomSend::Kept);
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":12})"), QStringLiteral("礼物12未送达")), RoomSend::Kept);
        for (qsizetype i = 2; i < VLMSocketManage::kMaxKept; ++i)
            QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":10})"), QStringLiteral("礼物10未送达")),
                     RoomSend::Kept);
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":11})"), QStringLiteral("礼物11未送达")), RoomSend::Refused);
        QCOMPARE(refused.size(), 1);
        m_log.calls.clear();
        hub()->closeSocket();
        QVERIFY(hub()->keptActions().isEmpty());
        QCOMPARE(m_log.calls,
                 QStringList{
                     QStringLiteral("notice 礼物12未送达\n礼物10未送达（%1次）").arg(VLMSocketManage::kMaxKept - 2)});
        openAsHost();
        TestSupport::quietWindow(100);
        QVERIFY(m_room->framesOf(QLatin1String(kHost), QStringLiteral("send_to_all_room_member")).isEmpty());
    }
};

QTEST_MAIN(TestSenders)
#include "tst_senders.moc"
