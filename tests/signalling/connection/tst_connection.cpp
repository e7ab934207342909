// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The room connection against the stand-in's room server over real sockets: the signed URL, joining and re-joining,
// the retry sequence and its limit, the heartbeat, time-out, kick and server close.
#include "RoomTestKit.h"
#include "TestWaits.h"

#include "core/session/AlertPresenter.h"
#include "core/tools/PZTools.h"
#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"

#include <QScopeGuard>
#include <QStringEncoder>
#include <QUrlQuery>

using namespace roomtest;

namespace {

// The application's sheets as the session's presenter shows them: they stay open, outside the hub, until answered.
struct OpenSheets : AlertPresenter {
    // Entry i here belongs to entry i of `answers` until a test takes the answers out.
    QStringList texts;
    QList<std::function<void(int)>> answers;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        // The owner argument is ignored, so a sheet is not dropped along with its owner and its
        // answer can still be called after the hub is gone.
        texts.append(sheet.message);
        answers.append(std::move(answered));
    }
    void showErrorToast(const QString &) override { }
};

// A transport delegate that keeps what the transport reports.
struct TransportLog : VLMSocketConnectionDelegate {
    // Filled in order of arrival, so a test can tell a binary message from a text message by its
    // position.
    QStringList texts;
    int opened = 0;
    void didConnectToHost(const QString &, quint16) override { ++opened; }
    void didReceiveData(const QString &text, qint64) override { texts.append(text); }
};

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    CallLog m_log;
    // Not owned: the hub holds the presenter, so this pointer is valid only while that hub exists
    // and keeps this presenter.
    RecordingPresenter *m_presenter = nullptr;
    std::unique_ptr<RecordingDelegate> m_delegate;
    std::unique_ptr<RecordingPanels> m_panels;
    UserSession m_session;
    LiveContext m_live;
    // Declared after the session, the live and the recorders it refers to, so it is destroyed
    // before them even when cleanup() didn't run.
    std::unique_ptr<VLMSocketManage> m_hub;
    VLMSocketManage *hub() { return m_hub.get(); }

    void openAndJoin()
    {
        // The delegate has to be in place before the opening, since it is what sends the join once
        // the connection is up.
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("joined")));
        // For a viewer this is the last of the four frames sent on a join. Waiting for it lets a
        // case clear the frames afterwards without a late one from the first join slipping in.
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kViewer), QStringLiteral("pull_history_message")).size(), 1);
    }
    // Lists refused handshakes too, in the order they arrived, so the path of each attempt can be
    // checked.
    [[nodiscard]] QStringList handshakePaths() const
    {
        QStringList paths;
        for (const auto &h : m_room->handshakes())
            paths.append(h.path);
        return paths;
    }

private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        // When initTestCase() fails, Qt Test skips the cases, so they can use m_room without a
        // check.
        QVERIFY(m_room);
    }

    // Each case has a hub of its own.
    void init()
    {
        // Clears what the last case left on the server, so absolute counts such as 11 handshakes
        // start from zero.
        m_room->reset();
        m_log.calls.clear();
        // Repeated for each case because some sign in as another user or replace the token.
        signIn(m_standin, m_session, m_live, QLatin1String(kViewer));
        m_hub = std::make_unique<VLMSocketManage>(m_live, m_session);
        auto presenter = std::make_unique<RecordingPresenter>(m_log);
        // Taken before the move below, which hands the presenter to the hub and empties the local
        // pointer.
        m_presenter = presenter.get();
        hub()->setAlertPresenter(std::move(presenter));
        hub()->setConnectionTiming(fastTiming());
        m_delegate = std::make_unique<RecordingDelegate>(m_log);
        m_delegate->hub = hub();
        m_panels = std::make_unique<RecordingPanels>(m_log);
        // The delegate is created but not set on the hub here: each case that needs the room
        // joined does that itself, and the others open a connection that sends no join.
        hub()->setOnlineUserReceiver(m_panels.get());
    }

    void cleanup()
    {
        // The hub goes first because it was given plain pointers to the delegate and the panels.
        m_hub.reset();
        m_delegate.reset();
        m_panels.reset();
    }

    // Each row is a pure calculation without a socket: local time, lead of the server, host and
    // attempt go in, address and time stamp come out.
    void signedUrl_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("attempt");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("timestamp");
        // A whole second, so the fraction added in a row is the only thing to be rounded.
        const double t = 1765000000;
        // 1765000000.6 rounds to 1765000001, and the lead of 3 makes it 1765000004.
        QTest::newRow("rounds up then adds")
            << t + 0.6 << 3.0 << "127.0.0.1:8080" << qint64(1) << "ws://127.0.0.1:8080/wsspro"
            << "1765000004";
        // 1765000000.4 rounds to 1765000000, plus 3 is 1765000003. Together with the row above
        // this fixes rounding to the nearest second: cutting off would fail there, rounding up
        // would fail here.
        QTest::newRow("rounds down then adds")
            << t + 0.4 << 3.0 << "127.0.0.1:8080" << qint64(2) << "ws://127.0.0.1:8080/wsspro"
            << "1765000003";
        // A server that is behind gives an earlier stamp: 1765000000 - 5 = 1764999995. A host
        // without a port stays without one.
        QTest::newRow("negative lead") << t << -5.0 << "localhost" << qint64(1) << "ws://localhost/wsspro"
                                       << "1764999995";
        // For a local host the first two attempts use /wsspro, and from the third on the path is
        // /pro.
        QTest::newRow("third attempt, second path")
            << t << 0.0 << "127.0.0.1:8080" << qint64(3) << "ws://127.0.0.1:8080/pro"
            << "1765000000";
        // A host that is not local gets wss and /pro from the first attempt on, so the attempt
        // number changes nothing in these last three rows.
        QTest::newRow("product host, first attempt")
            << t << 0.0 << "ws.example.com" << qint64(1) << "wss://ws.example.com/pro"
            << "1765000000";
        QTest::newRow("product host, second attempt")
            << t << 0.0 << "ws.example.com" << qint64(2) << "wss://ws.example.com/pro"
            << "1765000000";
        // A port in the setting is kept in the address, even 443, which wss would use anyway.
        QTest::newRow("product host, later attempt")
            << t << 0.0 << "ws.example.com:443" << qint64(11) << "wss://ws.example.com:443/pro"
            << "1765000000";
    }
    void signedUrl()
    {
        QFETCH(double, now);
        QFETCH(double, difference);
        QFETCH(QString, host);
        QFETCH(qint64, attempt);
        QFETCH(QString, base);
        QFETCH(QString, timestamp);
        const QString token = QStringLiteral("secret-token");
        const QUrl url =
            VLMSocketConnection::roomURLWith(now, difference, QStringLiteral("10005"), token, host, attempt);
        // The signature is an MD5 over exactly this text with the token appended, so order and
        // spelling of the three parameters matter: changing either changes the digest.
        const QString query = QStringLiteral("platform=osx&timestamp=%1&uasid=10005").arg(timestamp);
        QCOMPARE(url.toString(QUrl::RemoveQuery), base);
        QCOMPARE(url.query(), query + QStringLiteral("&signature=")
                                  + PZTools::md5(query + QStringLiteral("&user_access_token=") + token));
        // The token goes into the digest only and must not appear in an address that may end up in
        // a log.
        QVERIFY(!url.toString().contains(token));
    }

    // The lists are in sending order. A viewer sends four frames; the compere sends the same four
    // and then asks for the two lists of people waiting for or invited to a microphone.
    void joinSendsThePullsOnce_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("actions");
        const QStringList common{"join_room", "pull_layout_sync", "hold_mic_members", "pull_history_message"};
        QTest::newRow("viewer") << QString(kViewer) << common;
        QTest::newRow("compere") << QString(kCompere)
                                 << (common + QStringList{"grab_mic_members", "invite_mic_members"});
    }
    void joinSendsThePullsOnce()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, actions);
        // Replaces the viewer signed in by init(). The hub already exists at this point, but it
        // reads the session and the live when it opens.
        signIn(m_standin, m_session, m_live, user);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        // Four frames for the viewer, six for the compere; order and names are compared once that
        // many have arrived.
        WAIT_COMPARE(m_room->framesOf(user).size(), actions.size());
        QStringList sent;
        for (const auto &f : m_room->framesOf(user))
            sent.append(f.object.value(QStringLiteral("action")).toString());
        QCOMPARE(sent, actions);
        const QJsonObject join = m_room->framesOf(user).first().object;
        QCOMPARE(join.value(QStringLiteral("params")), QJsonValue(QString())); // the empty text, not an object
        QCOMPARE(join.value(QStringLiteral("room_id")).toString(), QString(kRoomId));
        // Only the first four entries are compared, because replies to the pulls may add more
        // behind them.
        QCOMPARE(m_log.calls.mid(0, 4),
                 (QStringList{"connected", "joined", "joinedWithData", "addUser " + user + " online=1"}));
        QVERIFY(hub()->connection()->isPinging());
        QCOMPARE(m_room->handshakes().first().path, QStringLiteral("/wsspro"));
    }

    void handshakeIsChecked()
    {
        // A token the server never issued gives a signature it refuses: every attempt fails.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 5));
        // Changed after the sign-in, so the user id stays valid and only the signature is wrong.
        m_session.setAccesstoken(QStringLiteral("forged"));
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        // The first attempt and ten retries: a refused signature is treated like any other failed
        // handshake and gets no shortcut to the sheet.
        QCOMPARE(m_room->handshakes().size(), 11);
        for (const auto &h : m_room->handshakes())
            QVERIFY(!h.accepted);
    }

    void retriesElevenTimesThenGivesUp()
    {
        // Far more than the client will try, so no attempt gets through.
        m_room->refuseNextHandshakes(100);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        // Attempts 1 and 2 go to /wsspro, attempts 3 to 11 to /pro: 2 + 9 = 11.
        QCOMPARE(handshakePaths(), QStringList({"/wsspro", "/wsspro", "/pro", "/pro", "/pro", "/pro", "/pro", "/pro",
                                                "/pro", "/pro", "/pro"}));
        TestSupport::quietWindow(300); // a twelfth attempt would have started by now
        QCOMPARE(m_room->handshakes().size(), 11);
        QVERIFY(!m_log.calls.contains(QStringLiteral("connected")));
        // The live is left only when the user confirms the sheet, not when the attempts run out.
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    void thirdAttemptOpensOnSecondPath()
    {
        // Uses up both attempts on the first path, so the one that succeeds is the third, on /pro.
        m_room->refuseNextHandshakes(2);
        openAndJoin();
        QCOMPARE(handshakePaths(), QStringList({"/wsspro", "/wsspro", "/pro"}));
        // The answered join has set the count back from 3 to 1, as fastTiming() asks for no stable
        // period; a later drop gets the full series of retries again.
        QCOMPARE(hub()->connection()->connectCount(), 1);
        QCOMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 0);
    }

    // The two rows differ in one frame: with an administrator on stage, the re-join also asks for
    // the stage to be recovered.
    void reopensAfterDropAndRejoins_data()
    {
        QTest::addColumn<bool>("adminOnStage");
        QTest::newRow("no administrator on stage") << false;
        QTest::newRow("administrator on stage") << true;
    }
    void reopensAfterDropAndRejoins()
    {
        QFETCH(bool, adminOnStage);
        m_panels->adminOnStage = adminOnStage;
        openAndJoin();
        // Frames and log are cleared after the first join, so everything found below belongs to
        // the re-join.
        m_room->clearFrames();
        m_log.calls.clear();

        // A drop counts as a lost connection and is retried, unlike the server's close in
        // serverCloseShowsOneSheetAndStaysClosed(), which ends in the sheet.
        m_room->drop(QLatin1String(kViewer));
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 1);
        QCOMPARE(m_room->handshakes().last().path, QStringLiteral("/wsspro")); // retried from the second attempt
        WAIT_VERIFY(hub()->connection()->isPinging());
        WAIT_COMPARE(hub()->connection()->state(), VLMSocketConnection::State::Joined);
        // Reads the server's frames afresh at each call, so the wait below sees new ones arrive.
        const auto sentActions = [this] {
            QStringList sent;
            for (const auto &f : m_room->framesOf(QLatin1String(kViewer)))
                sent.append(f.object.value(QStringLiteral("action")).toString());
            return sent;
        };
        // Three frames without an administrator on stage, four with one. The chat history is not
        // pulled again, in contrast to the first join.
        QStringList expected{"join_room"};
        if (adminOnStage)
            expected.append(QStringLiteral("hold_mic_recovery"));
        expected.append(QStringLiteral("hold_mic_members")); // the stage states again, for the re-join's list
        // The layout is asked again: a presentation may have started, ended or moved on meanwhile.
        expected.append(QStringLiteral("pull_layout_sync"));
        WAIT_COMPARE(sentActions(), expected);
        // Gives a surplus frame time to arrive, which the wait above would miss because it ends at
        // the first match.
        TestSupport::quietWindow(50);
        QCOMPARE(sentActions(), expected);
        QVERIFY(!m_log.calls.contains(QStringLiteral("joined"))); // the re-join reply builds nothing again
        QVERIFY(m_log.calls.contains(QStringLiteral("replaceUsers 10005"))); // but brings the list up to date
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));

        // After the re-join, other members joining still reach the list and the delegate.
        standin::Standin::Tokens guest = m_standin.issueTokens(QLatin1String(kGuest));
        // A bare transport with no hub behind it, so the join frame has to be written by hand
        // below. The address is signed for 10004, which makes the server see the guest although
        // the object was given the viewer's session.
        VLMSocketConnection peer(m_session);
        peer.creatWebSocketWithRequest(QNetworkRequest(
            VLMSocketConnection::roomURLWith(QDateTime::currentSecsSinceEpoch(), 0, QLatin1String(kGuest), guest.access,
                                             AppSettings::value(AppSettings::kRoomHost), 1)));
        WAIT_VERIFY(peer.isOpen());
        QVERIFY(peer.webSocketsendString(
            QStringLiteral(R"({"action":"join_room","type":"room","room_id":"880501","params":""})")));
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("userJoin 10004")));
        QVERIFY(m_log.calls.contains(QStringLiteral("addUser 10004 online=1")));
    }

    void heartbeatPingsAndReopensWhenRefused()
    {
        // With a retry delay of 60000 ms and a heartbeat of 80 ms, only the heartbeat can reopen
        // the connection within this case.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 60000, 80));
        openAndJoin();
        WAIT_VERIFY(m_room->framesOf(QLatin1String(kViewer)).last().text == QLatin1String("ping"));

        // The drop leaves a slow retry pending; the next heartbeat finds no socket and reopens at once, replacing
        // the pending retry; once the room has answered, the count is back at the first attempt.
        const qsizetype before = m_room->handshakes().size();
        m_room->drop(QLatin1String(kViewer));
        // The log was not cleared, so the first "connected" is from openAndJoin() and the second
        // from the reopening.
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 2);
        QCOMPARE(m_room->handshakes().size(), before + 1);
        QCOMPARE(m_room->handshakes().last().path, QStringLiteral("/wsspro"));
        // A retry left pending would open another connection a minute later, on top of the one in
        // use.
        QVERIFY(!hub()->connection()->isRetryPending());
        WAIT_COMPARE(hub()->connection()->connectCount(), 1);
    }

    void timeoutGivesUpTheAttempt()
    {
        // The stalled handshake is given up after 200 ms. A retry would follow within 60 ms, so
        // the 400 ms window below would show it.
        hub()->setConnectionTiming(fastTiming(200, 60));
        m_room->stallNextHandshakes(1);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        // Time running out leads straight to the sheet after one attempt, whereas a refused
        // handshake goes through all eleven.
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        TestSupport::quietWindow(400);
        QCOMPARE(m_room->handshakes().size(), 1); // no retry behind the sheet
        QVERIFY(!m_log.calls.contains(QStringLiteral("connected")));
        QVERIFY(!hub()->socketIsConnected());
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    void serverCloseShowsOneSheetAndStaysClosed()
    {
        // The heartbeat is made short on purpose: 400 ms of quiet hold five intervals of 80 ms,
        // each of which could reopen the connection if pinging went on.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 60, 80));
        openAndJoin();
        const qsizetype before = m_room->handshakes().size();
        m_room->close(QLatin1String(kViewer), 1000, QStringLiteral("bye"));
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        TestSupport::quietWindow(400); // several heartbeat intervals: nothing reopens
        QCOMPARE(m_room->handshakes().size(), before);
        QVERIFY(!hub()->connection()->isPinging());
        // The second call finds no open sheet, so the live is left just once.
        m_presenter->confirmAll();
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    void oversizedMessageIsALostConnection()
    {
        // The stand-in writes the message in fragments; the client closes once they add up to more than the limit,
        // and rejoins as after a drop.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 60, 80));
        openAndJoin();
        m_log.calls.clear();
        // Taken before the message is sent, so exactly one new handshake can be put down to it.
        const qsizetype before = m_room->handshakes().size();
        // The filler alone is as long as the limit, so the JSON around it takes the message over.
        const QByteArray huge = "{\"code\":200,\"action\":\"push_message_text\",\"data\":{\"chat_message\":"
                                "{\"content\":\""
                                + QByteArray(VLMSocketConnection::kMaxMessageBytes, 'x') + "\"}}}";
        m_room->sendRaw(QLatin1String(kViewer), huge);
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 1);
        QCOMPARE(m_room->handshakes().size(), before + 1);
        // The opening is reported before the room has answered the join, so the end of the rejoin
        // is waited for separately.
        WAIT_VERIFY(!hub()->isRejoining());
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
        QVERIFY(hub()->connection()->isOpen());
    }

    void unansweredJoinIsAFailedAttempt()
    {
        // A room that opens but never answers the join: the attempt fails and the next one joins.
        hub()->setConnectionTiming(fastTiming(300, 60));
        // Only the first join goes unanswered. The 300 ms set above limit the wait for the room's
        // answer as well as the opening.
        m_room->ignoreNextJoins(1);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("connected")), 1);
        // Has to be read within those 300 ms, while the first connection is open but not yet in
        // the room.
        QVERIFY(hub()->connection()->isAwaitingJoin());
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("joined")));
        // One opening whose join got no answer and one that joined, which matches the two
        // handshakes.
        QCOMPARE(m_log.calls.count(QStringLiteral("connected")), 2);
        QCOMPARE(m_room->handshakes().size(), 2);
        QVERIFY(!hub()->connection()->isAwaitingJoin());
        QCOMPARE(hub()->connection()->connectCount(), 1);
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
    }

    // A join (or every rejoin) refused with a code the client does not show: each is a failed attempt, retried as
    // after a drop, until the sheet, which names the gift that waited for the room.
    void unshownJoinRefusalIsAFailedAttempt_data()
    {
        QTest::addColumn<bool>("rejoin");
        QTest::newRow("401 to the join") << false;
        QTest::newRow("401 to every rejoin") << true;
    }
    void unshownJoinRefusalIsAFailedAttempt()
    {
        QFETCH(bool, rejoin);
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 10));
        if (rejoin)
            openAndJoin();
        // Drops the "joined" of a successful first join, so the count of 0 further down holds for
        // both rows.
        m_log.calls.clear();
        // More refusals than there are attempts, so no retry gets into the room.
        m_room->failNextJoin(401, QStringLiteral("unauthorized"), 100);
        if (rejoin) {
            m_room->drop(QLatin1String(kViewer));
        } else {
            hub()->setDelegate(m_delegate.get());
            hub()->initSocket();
        }
        WAIT_VERIFY(hub()->isRejoining());
        // While the room is being retried the gift is held back and not refused; its text is kept
        // to tell the user what was not delivered.
        QCOMPARE(hub()->socketSendGift(object(R"({"gift_id":5})"), QStringLiteral("鲜花未送达")), RoomSend::Kept);

        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接 鲜花未送达")), 1);
        // Both rows end at the same total. A refused first join uses attempts 1 to 11; after a
        // drop, the one good handshake is followed by attempts 2 to 11, so 1 + 10 = 11.
        QCOMPARE(m_room->handshakes().size(), int(VLMSocketConnection::kLastAttempt));
        QCOMPARE(m_room->framesOf(QLatin1String(kViewer), QStringLiteral("join_room")).size(),
                 int(VLMSocketConnection::kLastAttempt));
        QVERIFY(!hub()->isRejoining());
        // The gift that was kept must not have reached the server, or the sheet would report a
        // delivered gift as lost.
        QVERIFY(m_room->framesOf(QLatin1String(kViewer), QStringLiteral("send_to_all_room_member")).isEmpty());
        QCOMPARE(m_log.calls.count(QStringLiteral("joined")), 0);
        TestSupport::quietWindow(100);
        QCOMPARE(m_room->handshakes().size(), int(VLMSocketConnection::kLastAttempt));
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    void roomThatNeverAnswersEndsInTheSheet()
    {
        // Eleven waits of 100 ms with ten pauses of 10 ms between them bring the sheet after about
        // 1.2 seconds.
        hub()->setConnectionTiming(fastTiming(100, 10));
        m_room->ignoreNextJoins(100);
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("sheet 与服务器断开连接")), 1);
        QCOMPARE(m_room->handshakes().size(), int(VLMSocketConnection::kLastAttempt));
        // Nothing is reported as sent any more.
        QCOMPARE(hub()->socketSendMsgWith(QStringLiteral("hello")), RoomSend::Refused);
        QVERIFY(!m_log.calls.contains(QStringLiteral("joined")));
    }

    void kickAlertsThenLeavesOnce()
    {
        openAndJoin();
        // Sent twice in a row, so the second arrives while the alert of the first is still
        // unanswered.
        m_room->kick(QLatin1String(kViewer), QStringLiteral("您已被移出房间"));
        m_room->kick(QLatin1String(kViewer), QStringLiteral("您已被移出房间"));
        WAIT_COMPARE(m_log.calls.count(QStringLiteral("alert 您已被移出房间")), 1);
        TestSupport::quietWindow(200); // the second kick shows no second alert
        QCOMPARE(m_log.calls.count(QStringLiteral("alert 您已被移出房间")), 1);
        // Being kicked doesn't close the live by itself; it stays until the alert is confirmed.
        QVERIFY(!m_log.calls.contains(QStringLiteral("exit")));
        m_presenter->confirmAll();
        QCOMPARE(m_log.calls.count(QStringLiteral("exit")), 1);
    }

    // The window of a live closes while its room's alerts are open: answered afterwards, they do nothing.
    void alertsAnsweredAfterTheHubIsGone()
    {
        // The application's sheets are shown by the global's alert presenter.
        PZSingleton *session = PZSingleton::getInstance();
        // Declared before the guard below and therefore destroyed after it, so the global is back
        // on its old presenter before this one goes.
        OpenSheets sheets;
        // The current presenter is captured here, before it is replaced, and is put back even when
        // a check fails and returns early.
        const auto restore =
            qScopeGuard([session, before = session->alertPresenter()] { session->setAlertPresenter(before); });
        session->setAlertPresenter(&sheets);
        hub()->setAlertPresenter(nullptr); // the application's sheets
        openAndJoin();
        m_room->kick(QLatin1String(kViewer), QStringLiteral("您已被移出房间"));
        WAIT_VERIFY(sheets.texts.contains(QStringLiteral("您已被移出房间")));
        // Called directly to get the final failure without running through all attempts, so two
        // alerts are open when the hub goes.
        hub()->socketDidFailWithError(); // the transport gives up for good
        QVERIFY(sheets.texts.contains(QStringLiteral("与服务器断开连接")));
        // The hub is destroyed while both answers are still held outside it. The delegate lives
        // on, so an answer that still took effect would show as "exit" in the log.
        m_hub.reset();
        for (const auto &answer : std::exchange(sheets.answers, {}))
            answer(0); // "确定"
        QVERIFY(!m_log.calls.contains(QStringLiteral("exit")));
    }

    // The hub reached as the open live's: the newest one whose room session runs.
    void theOpenLivesHub()
    {
        QCOMPARE(VLMSocketManage::getInstance(), nullptr); // made, not opened
        hub()->initSocket();
        QCOMPARE(VLMSocketManage::getInstance(), hub());
        {
            // A second hub on the same live. Building it changes nothing; only opening makes it
            // the current one.
            VLMSocketManage next(m_live, m_session);
            QCOMPARE(VLMSocketManage::getInstance(), hub());
            next.initSocket();
            QCOMPARE(VLMSocketManage::getInstance(), &next);
            next.closeSocket();
            // Closing the newer hub brings back the older one, which is still open.
            QCOMPARE(VLMSocketManage::getInstance(), hub());
            next.initSocket();
        } // destroyed while open
        QCOMPARE(VLMSocketManage::getInstance(), hub());
        hub()->closeSocket();
        QCOMPARE(VLMSocketManage::getInstance(), nullptr);
        // Opened once more so that the last hub is destroyed while open, with no older one to fall
        // back to.
        hub()->initSocket();
        m_hub.reset();
        QCOMPARE(VLMSocketManage::getInstance(), nullptr);
    }

    void closeSocketStopsPendingRetry()
    {
        // A delay of 300 ms leaves time to close while the retry is pending, and the quiet window
        // of 600 ms is twice as long as the retry would need.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 300));
        openAndJoin();
        const qsizetype before = m_room->handshakes().size();
        m_room->drop(QLatin1String(kViewer));
        // Makes sure the client has noticed the drop; closing earlier would test an open
        // connection instead.
        WAIT_VERIFY(hub()->connection()->isRetryPending());
        hub()->closeSocket();
        TestSupport::quietWindow(600);
        QCOMPARE(m_room->handshakes().size(), before);
        QVERIFY(!m_log.calls.contains(QStringLiteral("sheet 与服务器断开连接")));
        QVERIFY(!hub()->socketIsConnected());
    }

    void framesReachTheHubAsText()
    {
        TransportLog log;
        // Used without a hub, so no join is sent and the log holds just the two messages below.
        VLMSocketConnection transport(m_session);
        transport.setDelegate(&log);
        transport.creatWebSocke();
        WAIT_COMPARE(log.opened, 1);
        // The client being open doesn't mean the server has registered the connection yet, and
        // sendRaw() needs it to be there.
        WAIT_COMPARE(m_room->connectionCount(QLatin1String(kViewer)), 1);
        // Spaces in front and a line break at the end make trimming visible, and the Chinese text
        // shows whether the bytes were decoded with the right encoding.
        const QString text = QStringLiteral("  {\"content\":\"你好\"}\r\n");
        // Sent as a binary message in GB18030; the next line sends the same text as UTF-8 in a
        // text message.
        m_room->sendRaw(QLatin1String(kViewer), QStringEncoder("GB18030")(text), true);
        m_room->sendRaw(QLatin1String(kViewer), text.toUtf8(), false);
        WAIT_COMPARE(log.texts.size(), 2);
        QCOMPARE(log.texts.at(0), text.trimmed()); // binary: decoded and trimmed
        QCOMPARE(log.texts.at(1), text); // text: unchanged
    }

    void sendWithoutOpenSocketFails()
    {
        // No socket has been created yet, so the send has to return false and fill in the error
        // text instead of queuing the message.
        VLMSocketConnection transport(m_session);
        QString error;
        QVERIFY(!transport.webSocketsendString(QStringLiteral("ping"), &error));
        QVERIFY(!error.isEmpty());
        // A late connect timer after the opening does nothing.
        TransportLog log;
        transport.setDelegate(&log);
        transport.creatWebSocke();
        WAIT_COMPARE(log.opened, 1);
        // Calls the timer's handler by hand, as if it had fired just after the connection opened.
        transport.connectTimeoutHandler();
        QVERIFY(transport.isOpen());
    }
};

// Creates the application object whose event loop the sockets and timers need.
QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
