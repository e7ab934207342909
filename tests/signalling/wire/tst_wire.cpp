// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// A scripted live over the stand-in's room: the host, a compere and a viewer, each with a hub and recording panels,
// join, chat, page through the history, raise hands, go on and off stage, switch devices and roles, share, present
// slides, publish a survey, give a gift and lose the connection to rejoin with commands kept meanwhile. Every frame
// each member writes is recorded with its exact text, and so is every call the member's panels get, step by step;
// the whole transcript must equal the one stored beside this test (scripted-live.txt), byte for byte.
//
// Run with VELMORA_RECORD_WIRE=1 to write the transcript of this run into the stored file instead (after a change of
// the wire that is meant).
#include "RoomTestKit.h"
#include "TestWaits.h"

#include <QFile>

using namespace roomtest;

namespace {

const QString kSentinel =
    QStringLiteral(R"({"code":200,"action":"push_message_text","data":{"chat_message":{"content":"sentinel"}}})");
const QString kSentinelCall = QStringLiteral("chat sentinel");
const QString kPing = QStringLiteral("ping");

// One member of the live: its session, its hub and the panels that write down what the hub hands them.
struct Member {
    QString id;
    CallLog log;
    UserSession session;
    LiveContext live;
    RecordingDelegate delegate{log};
    RecordingPanels panels{log};
    RecordingWall wall{log};
    RecordingContent content{log};
    std::unique_ptr<VLMSocketManage> hub;

    [[nodiscard]] bool open() const { return hub && hub->connection() && hub->connection()->isOpen(); }
};

} // namespace

class TestWire : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    Member m_host;
    Member m_compere;
    Member m_viewer;
    QStringList m_transcript;
    qsizetype m_framesSeen = 0;

    QList<Member *> members() { return {&m_host, &m_compere, &m_viewer}; }

    // The member's hub, signed in to demo live 501; it is not opened yet. Its retries wait for the test.
    void makeHub(Member &m, const char *userId)
    {
        constexpr int kRetryWhenTheTestSays = 600000;
        m.id = QLatin1String(userId);
        signIn(m_standin, m.session, m.live, m.id);
        m.hub = std::make_unique<VLMSocketManage>(m.live, m.session);
        m.hub->setAlertPresenter(std::make_unique<RecordingPresenter>(m.log));
        m.hub->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), kRetryWhenTheTestSays));
        m.hub->setOnlineUserReceiver(&m.panels);
        m.hub->setLiveDisplayReceiver(&m.wall);
        m.hub->setChatReceiver(&m.content);
        m.hub->setSlideShowReceiver(&m.content);
        m.hub->setSlideListReceiver(&m.content);
        m.hub->setMenuReceiver(&m.content);
        m.hub->setStageReceiver(&m.content);
        m.delegate.hub = m.hub.get();
        m.hub->setDelegate(&m.delegate);
        VLMSocketManage *hub = m.hub.get();
        CallLog *log = &m.log;
        connect(hub, &VLMSocketManage::UserStatusChange, this,
                [log](const VLMOnlineUserModel &own) { log->add(QStringLiteral("UserStatusChange ") + own.uasid); });
        connect(hub, &VLMSocketManage::commandRefused, this,
                [log](const QString &action) { log->add(QStringLiteral("refused ") + action); });
        // As the chat panel does: the chat written meanwhile is asked for once the room is rejoined.
        connect(hub, &VLMSocketManage::roomRejoined, this, [log, hub] {
            log->add(QStringLiteral("rejoined"));
            hub->socketGetChatMsgWithFirst_detail_id(QString(), QString(), QString());
        });
    }

    // Waits until nothing moves any more: every member with an open socket has handled all the room sent it (a
    // sentinel sent after it has arrived), and the room has read all each of them wrote (a "ping" written after it
    // has been read); again, until a round brings no other frame.
    bool settle()
    {
        for (;;) {
            const qsizetype before = m_room->frames().size();
            qsizetype pings = 0;
            for (Member *m : members()) {
                if (!m->open())
                    continue;
                m_room->sendRaw(m->id, kSentinel.toUtf8());
                if (!QTest::qWaitFor([m] { return m->log.calls.contains(kSentinelCall); }, TestSupport::timeoutMs()))
                    return false;
                m->log.calls.removeAll(kSentinelCall);
            }
            for (Member *m : members()) {
                if (!m->open())
                    continue;
                const auto pingsOf = [this, m] {
                    qsizetype n = 0;
                    for (const auto &frame : m_room->framesOf(m->id))
                        n += frame.text == kPing ? 1 : 0;
                    return n;
                };
                const qsizetype had = pingsOf();
                if (!m->hub->connection()->webSocketsendString(kPing))
                    return false;
                ++pings;
                if (!QTest::qWaitFor([&] { return pingsOf() > had; }, TestSupport::timeoutMs()))
                    return false;
            }
            if (m_room->frames().size() == before + pings)
                return true;
        }
    }

    // Settles, then writes down the step: the frames each member wrote since the last step (their exact text, each
    // line after "|"), then the calls each member's panels got (a line break in them written as "\n").
    void step(const QString &title)
    {
        QVERIFY2(settle(), qPrintable(title));
        m_transcript.append(QStringLiteral("== ") + title);
        const QList<standin::StandinRoom::Frame> frames = m_room->frames().mid(m_framesSeen);
        m_framesSeen = m_room->frames().size();
        for (Member *m : members()) {
            for (const auto &frame : frames) {
                if (frame.uasid != m->id || frame.text == kPing)
                    continue;
                m_transcript.append(QStringLiteral("> ") + m->id);
                for (const QString &line : frame.text.split(QLatin1Char('\n')))
                    m_transcript.append(QLatin1Char('|') + line);
            }
        }
        for (Member *m : members()) {
            for (QString call : std::as_const(m->log.calls))
                m_transcript.append(
                    QStringLiteral("< %1 %2").arg(m->id, call.replace(QLatin1Char('\n'), QLatin1String("\\n"))));
            m->log.calls.clear();
        }
    }

    static QString transcriptFile() { return QStringLiteral(VELMORA_WIRE_TRANSCRIPT); }

private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        m_room->reset();
        makeHub(m_host, kHost);
        makeHub(m_compere, kCompere);
        makeHub(m_viewer, kViewer);
        m_viewer.panels.adminOnStage = true; // a rejoin asks the room to recover the stage
    }
    void cleanupTestCase()
    {
        for (Member *m : members())
            m->hub.reset();
    }

    void scriptedLive()
    {
        VLMSocketManage *host = m_host.hub.get();
        VLMSocketManage *compere = m_compere.hub.get();
        VLMSocketManage *viewer = m_viewer.hub.get();
        const QString hostId = QLatin1String(kHost);
        const QString viewerId = QLatin1String(kViewer);
        const QString roomId = QLatin1String(kRoomId);

        // ---- joining and the chat
        host->initSocket();
        WAIT_VERIFY(m_host.open());
        step(QStringLiteral("the host joins"));
        compere->initSocket();
        WAIT_VERIFY(m_compere.open());
        step(QStringLiteral("the compere joins"));
        viewer->initSocket();
        WAIT_VERIFY(m_viewer.open());
        step(QStringLiteral("the viewer joins"));
        viewer->socketSendMsgWith(QStringLiteral("大家好"));
        step(QStringLiteral("the viewer writes in the chat"));
        host->socketSendMsgWith(QStringLiteral("欢迎 <b>各位</b>\n第二行 \"引号\""));
        step(QStringLiteral("the host writes in the chat"));
        viewer->socketGetChatMsgWithFirst_detail_id(QStringLiteral("2"), QString(), QStringLiteral("1"));
        step(QStringLiteral("the viewer pages back through the history"));

        // ---- hands and the stage
        viewer->socketSendUpHand();
        viewer->socketSendDownHand();
        viewer->socketSendUpHand();
        step(QStringLiteral("the viewer raises the hand, lowers it and raises it again"));
        compere->socketSendUpHandList();
        compere->socketSendInviteingList();
        step(QStringLiteral("the compere lists the raised hands and the invitations"));
        host->socketSendInviteUser(viewerId);
        step(QStringLiteral("the host invites the viewer"));
        host->socketSendInviteInteractToUserID(viewerId);
        step(QStringLiteral("the host asks the viewer"));
        viewer->socketSendAgreeInviteToUserID(hostId);
        step(QStringLiteral("the viewer accepts"));
        host->socketSendUpInteract(viewerId);
        step(QStringLiteral("the host puts the viewer on stage"));
        viewer->socketSendPushLiveStatus(true, true);
        step(QStringLiteral("the viewer's microphone and camera are in use"));
        host->socketSendExecuteDisabledMicToUserID(viewerId);
        host->socketSendExecuteEnabledMicToUserID(viewerId);
        host->socketSendExecuteDisabledCameraToUserID(viewerId);
        host->socketSendExecuteEnabledCameraToUserID(viewerId);
        step(QStringLiteral("the host switches the viewer's devices"));
        host->socketSendExecuteEnabledChangeSpeakerToUserID(viewerId, QStringLiteral("liveguest"));
        step(QStringLiteral("the host makes the viewer a speaker"));
        compere->socketSendExecuteEnabledChangeSpeakerToUserID(viewerId, QStringLiteral("guest"));
        step(QStringLiteral("the compere takes the role back"));
        viewer->socketSendSharedScreen();
        viewer->socketSendSharedScreenCancel();
        step(QStringLiteral("the viewer shares the screen and stops"));
        m_room->injectAs(viewerId, QJsonObject{{QStringLiteral("action"), QStringLiteral("send_to_room_member")},
                                               {QStringLiteral("type"), QStringLiteral("room")},
                                               {QStringLiteral("room_id"), roomId},
                                               {QStringLiteral("params"),
                                                QJsonObject{{QStringLiteral("target"), QJsonArray{10001}},
                                                            {QStringLiteral("raw"), object(R"({"cmd":2100})")}}}});
        step(QStringLiteral("the viewer's stage time ends"));
        host->socketSendUpInteract(viewerId);
        host->socketSendCancelInteractToUserID(viewerId);
        step(QStringLiteral("the host ends the viewer's stage time"));
        viewer->socketSendUserStopInteractSuccess();
        step(QStringLiteral("the viewer leaves the stage"));
        host->socketSendInviteUser(viewerId);
        host->socketSendInviteInteractToUserID(viewerId);
        step(QStringLiteral("the host invites the viewer again"));
        viewer->socketSendRejectInviteToUserID(hostId);
        step(QStringLiteral("the viewer declines"));
        host->socketSendInviteUser(viewerId);
        host->socketSendInviteInteractToUserID(viewerId);
        step(QStringLiteral("the host invites the viewer a third time"));
        host->socketSendCancelInviteToUserID(viewerId);
        host->socketSendCancelInviteUser(viewerId);
        step(QStringLiteral("the host withdraws the invitation"));
        host->socketSendInviteUser(QString());
        step(QStringLiteral("the room refuses an invitation without a member"));

        // ---- slides, surveys and gifts
        host->socketSendPsuhLayout(QStringLiteral("ppt"), object(R"({"folder_id":"9","speak_id":"10001"})"));
        step(QStringLiteral("the host presents slides"));
        host->socketSendPushMediaSyncWithRaw(object(R"({"page_fileid":3,"page_filepath":"p/3.png"})"), roomId);
        step(QStringLiteral("the host turns the page"));
        viewer->socketSendPullLastSlidePageWithRoomid(roomId);
        viewer->socketSendPullLayout();
        step(QStringLiteral("the viewer asks for the layout and the page"));
        viewer->socketSendPsuhLayout(QStringLiteral("ppt"));
        step(QStringLiteral("the room refuses a layout from the viewer"));
        host->socketSendPsuhLayout(QStringLiteral("normal"));
        step(QStringLiteral("the host ends the presentation"));
        host->socketChangeSurveyWith(QJsonArray{object(R"({"id":1,"show":"1"})")});
        step(QStringLiteral("the host publishes a survey"));
        host->socketSendCustomData(RoomMessage::PullLiveSurveyStatistics, object(R"({"type":"room","room_id":"880501",
                                              "params":{"survey_id":"1","question_id":"2"}})"));
        step(QStringLiteral("the host asks for a question's statistics"));
        viewer->socketSendGift(object(R"({"gift_id":5,"giftName":"鲜花"})"), QStringLiteral("鲜花未送到"));
        step(QStringLiteral("the viewer gives a gift"));

        // ---- a rejoin with commands kept meanwhile
        host->socketSendInviteUser(viewerId);
        host->socketSendInviteInteractToUserID(viewerId);
        step(QStringLiteral("the host invites the viewer once more"));
        m_room->drop(viewerId);
        WAIT_VERIFY(viewer->connection()->isRetryPending());
        step(QStringLiteral("the viewer's connection drops"));
        viewer->socketSendGift(object(R"({"gift_id":6,"giftName":"掌声"})"), QStringLiteral("掌声未送到"));
        viewer->socketSendPushLiveStatus(false, true);
        viewer->socketSendPushLiveStatus(true, false);
        viewer->socketSendSharedScreen();
        viewer->socketSendRejectInviteToUserID(hostId);
        viewer->socketSendUserStopInteractSuccess();
        viewer->socketSendUpHand();
        viewer->socketSendMsgWith(QStringLiteral("掉线了吗"));
        viewer->socketSendPullLastSlidePageWithRoomid(roomId);
        m_viewer.log.add(QStringLiteral("kept ") + viewer->keptActions().join(QLatin1Char(',')));
        step(QStringLiteral("the viewer gives commands while the room rejoins"));
        viewer->connection()->threeMinConnect();
        WAIT_VERIFY(m_viewer.open() && !viewer->isRejoining());
        step(QStringLiteral("the viewer rejoins"));

        // ---- leaving
        viewer->closeSocket();
        step(QStringLiteral("the viewer leaves"));
        compere->closeSocket();
        host->closeSocket();
        step(QStringLiteral("the compere and the host leave"));

        const QString transcript = m_transcript.join(QLatin1Char('\n')) + QLatin1Char('\n');
        QFile file(transcriptFile());
        if (qEnvironmentVariableIntValue("VELMORA_RECORD_WIRE") == 1) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(transcript.toUtf8());
            qWarning("recorded the wire into %s", qPrintable(transcriptFile()));
            return;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(transcriptFile()));
        const QStringList stored = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QStringList now = transcript.split(QLatin1Char('\n'));
        // The first line that differs, with its step.
        QString stepTitle;
        for (qsizetype i = 0; i < std::min(stored.size(), now.size()); ++i) {
            if (now.at(i).startsWith(QLatin1String("== ")))
                stepTitle = now.at(i);
            if (now.at(i) != stored.at(i))
                QFAIL(qPrintable(QStringLiteral("%1, line %2:\n  now:    %3\n  stored: %4")
                                     .arg(stepTitle)
                                     .arg(i + 1)
                                     .arg(now.at(i), stored.at(i))));
        }
        QCOMPARE(now.size(), stored.size());
    }
};

QTEST_MAIN(TestWire)
#include "tst_wire.moc"
