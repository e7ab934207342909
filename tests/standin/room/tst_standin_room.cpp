// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The stand-in's room server on its own: what late joiners are handed, where broadcasts and peer commands go, the
// role checks it makes itself, the handshake check and its HTTP controls. Members are bare room transports.
#include "RoomTestKit.h"
#include "TestWaits.h"

#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

using namespace roomtest;

namespace {

// One member of the room: a transport for a demo user, keeping every message it gets.
class Member : public VLMSocketConnectionDelegate {
public:
    Member(standin::Standin &standin, const QString &uasid, qint64 clockSkew = 0) : m_uasid(uasid)
    {
        m_transport.setDelegate(this);
        const QUrl url = VLMSocketConnection::roomURLWith(QDateTime::currentSecsSinceEpoch() + clockSkew, 0, uasid,
                                                          standin.issueTokens(uasid).access,
                                                          QStringLiteral("127.0.0.1:%1").arg(standin.port()), 1);
        m_transport.creatWebSocketWithRequest(QNetworkRequest(url));
    }
    void didConnectToHost(const QString &, quint16) override { open = true; }
    void didReceiveData(const QString &text, qint64) override
    {
        received.append(QJsonDocument::fromJson(text.toUtf8()).object());
    }
    void send(const QString &action, const QJsonValue &params = QJsonValue::Undefined)
    {
        QJsonObject frame{{QStringLiteral("action"), action},
                          {QStringLiteral("type"), QStringLiteral("room")},
                          {QStringLiteral("room_id"), QLatin1String(kRoomId)}};
        if (!params.isUndefined())
            frame.insert(QStringLiteral("params"), params);
        QVERIFY(m_transport.webSocketsendString(compact(frame)));
    }
    bool join()
    {
        if (!QTest::qWaitFor([this] { return open; }, TestSupport::timeoutMs()))
            return false;
        send(QStringLiteral("join_room"), QString());
        return QTest::qWaitFor([this] { return !of(QStringLiteral("join_room")).isEmpty(); }, TestSupport::timeoutMs());
    }
    [[nodiscard]] QList<QJsonObject> of(const QString &action) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : received)
            if (m.value(QStringLiteral("action")).toString() == action)
                out.append(m);
        return out;
    }
    [[nodiscard]] QJsonObject data(const QString &action) const
    {
        const auto list = of(action);
        return list.isEmpty() ? QJsonObject() : list.last().value(QStringLiteral("data")).toObject();
    }

    bool open = false;
    QList<QJsonObject> received;

private:
    QString m_uasid;
    UserSession m_session; // not read: the member opens its transport with a URL of its own
    VLMSocketConnection m_transport{m_session};
};

} // namespace

class TestStandinRoom : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;

    int post(const QString &path)
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.post(QNetworkRequest(QUrl(m_standin.baseUrl() + path)), QByteArray());
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, TestSupport::timeoutMs()))
            return -1;
        const int code = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code")).toInt();
        reply->deleteLater();
        return code;
    }

private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
    }
    void init() { m_room->reset(); }

    void lateJoinerGetsTheRoomState()
    {
        Member host(m_standin, QLatin1String(kHost));
        Member guest(m_standin, QLatin1String(kGuest));
        QVERIFY(host.join());
        QVERIFY(guest.join());
        WAIT_COMPARE(host.of(QStringLiteral("join_room")).size(), 2);
        QCOMPARE(host.data(QStringLiteral("join_room"))
                     .value(QStringLiteral("room_member_join"))
                     .toObject()
                     .value(QStringLiteral("uasid"))
                     .toInt(),
                 10004);
        host.send(QStringLiteral("push_layout_sync"),
                  object(R"({"raw":{"layout":"ppt","ppt_folder_speak":{"folder_id":"9","speak_id":"10001"}},
                             "reset":{"layout":"normal"},"auto_reset":"true"})"));
        host.send(QStringLiteral("invite_mic"), object(R"({"target":"10004"})"));
        host.send(QStringLiteral("hold_mic"), object(R"({"target":"10004"})"));
        for (int i = 1; i <= 25; ++i)
            guest.send(QStringLiteral("push_message_text"),
                       QJsonObject{{QStringLiteral("message"), QString::number(i)}});
        WAIT_COMPARE(host.of(QStringLiteral("push_message_text")).size(), 25); // broadcasts reach the sender too
        QCOMPARE(guest.of(QStringLiteral("push_layout_sync")).size(), 1);

        Member late(m_standin, QLatin1String(kViewer));
        QVERIFY(late.join());
        const QJsonArray present =
            late.data(QStringLiteral("join_room")).value(QStringLiteral("room_member_list")).toArray();
        QCOMPARE(present.size(), 2);
        late.send(QStringLiteral("pull_layout_sync"));
        late.send(QStringLiteral("hold_mic_members"));
        late.send(QStringLiteral("pull_history_message"), QJsonObject());
        WAIT_COMPARE(late.of(QStringLiteral("pull_history_message")).size(), 1);
        QCOMPARE(late.data(QStringLiteral("pull_layout_sync"))
                     .value(QStringLiteral("layout_sync_data"))
                     .toObject()
                     .value(QStringLiteral("layout"))
                     .toString(),
                 QStringLiteral("ppt"));
        const QString onStage = QStringLiteral(R"([{"timestamp":"","uasid":10004}])");
        QCOMPARE(compact(late.data(QStringLiteral("hold_mic_members")).value(QStringLiteral("hold_mic_members"))),
                 onStage);
        const QJsonArray page =
            late.data(QStringLiteral("pull_history_message")).value(QStringLiteral("chat_message_list")).toArray();
        QCOMPARE(page.size(), 20);
        QCOMPARE(page.first()[QStringLiteral("content")].toString(), QStringLiteral("6")); // newest page, oldest first
        late.send(QStringLiteral("pull_history_message"), object(R"({"first_detail_id":"6","reverse":"1"})"));
        WAIT_COMPARE(late.of(QStringLiteral("pull_history_message")).size(), 2);
        QCOMPARE(late.data(QStringLiteral("pull_history_message"))
                     .value(QStringLiteral("chat_message_list"))
                     .toArray()
                     .size(),
                 5);
    }

    void presenterLeavingResetsTheLayout()
    {
        auto host = std::make_unique<Member>(m_standin, QLatin1String(kHost));
        Member guest(m_standin, QLatin1String(kGuest));
        QVERIFY(host->join());
        QVERIFY(guest.join());
        host->send(QStringLiteral("push_layout_sync"),
                   object(R"({"raw":{"layout":"ppt","ppt_folder_speak":{"folder_id":"9","speak_id":"10001"}},
                              "reset":{"layout":"normal"},"auto_reset":"true"})"));
        WAIT_COMPARE(guest.of(QStringLiteral("push_layout_sync")).size(), 1);
        host.reset();
        WAIT_COMPARE(guest.of(QStringLiteral("push_layout_sync")).size(), 2);
        QCOMPARE(guest.data(QStringLiteral("push_layout_sync"))
                     .value(QStringLiteral("layout_sync_data"))
                     .toObject()
                     .value(QStringLiteral("layout"))
                     .toString(),
                 QStringLiteral("normal"));
        WAIT_COMPARE(guest.of(QStringLiteral("room_member_offline")).size(), 1);
    }

    void rolesAreCheckedAndPeersRouted()
    {
        Member host(m_standin, QLatin1String(kHost));
        Member guest(m_standin, QLatin1String(kGuest));
        Member viewer(m_standin, QLatin1String(kViewer));
        QVERIFY(host.join());
        QVERIFY(guest.join());
        QVERIFY(viewer.join());

        // A plain member may neither invite, promote, lay out the room nor command another member's devices.
        viewer.send(QStringLiteral("invite_mic"), object(R"({"target":"10004"})"));
        viewer.send(QStringLiteral("push_speaker_sync"), object(R"({"target":"10005","role":"liveguest"})"));
        viewer.send(QStringLiteral("push_layout_sync"), object(R"({"raw":{"layout":"ppt"}})"));
        viewer.send(QStringLiteral("send_to_room_member"), object(R"({"target":["10004"],"raw":{"cmd":3003}})"));
        viewer.send(QStringLiteral("send_to_room_member"), object(R"({"target":["10001"],"raw":{"cmd":2051}})"));
        viewer.send(QStringLiteral("send_to_all_room_member"), object(R"({"raw":{"cmd":3006,"items":[]}})"));
        WAIT_COMPARE(viewer.received.size(), 1 + 6); // its join reply, six refusals
        for (qsizetype i = 1; i < viewer.received.size(); ++i)
            QCOMPARE(viewer.received.at(i).value(QStringLiteral("code")).toInt(), 403);
        QVERIFY(guest.of(QStringLiteral("send_to_room_member")).isEmpty());
        QVERIFY(guest.of(QStringLiteral("invite_mic")).isEmpty());

        // The host's command reaches its target only, with the host as sender.
        host.send(QStringLiteral("send_to_room_member"), object(R"({"target":["10004"],"raw":{"cmd":3001}})"));
        WAIT_COMPARE(guest.of(QStringLiteral("send_to_room_member")).size(), 1);
        QCOMPARE(guest.of(QStringLiteral("send_to_room_member")).first().value(QStringLiteral("from_id")).toInt(),
                 10001);
        // An invited member may answer.
        host.send(QStringLiteral("invite_mic"), object(R"({"target":"10004"})"));
        WAIT_COMPARE(guest.of(QStringLiteral("invite_mic")).size(), 1);
        guest.send(QStringLiteral("send_to_room_member"), object(R"({"target":["10001"],"raw":{"cmd":2051}})"));
        WAIT_COMPARE(host.of(QStringLiteral("send_to_room_member")).size(), 1);
        TestSupport::quietWindow(50);
        QCOMPARE(viewer.of(QStringLiteral("send_to_room_member")).size(), 2); // only its own two refusals
    }

    void handshakeNeedsAFreshSignature()
    {
        Member stale(m_standin, QLatin1String(kViewer), -3600);
        WAIT_COMPARE(m_room->handshakes().size(), 1);
        QVERIFY(!m_room->handshakes().first().accepted);
        TestSupport::quietWindow(50);
        QVERIFY(!stale.open);
        Member fresh(m_standin, QLatin1String(kViewer));
        WAIT_VERIFY(fresh.open);
    }

    void httpControls()
    {
        Member viewer(m_standin, QLatin1String(kViewer));
        QVERIFY(viewer.join());
        QCOMPARE(
            post(QStringLiteral("/__admin/room/inject?to=10005&frame=%7B%22code%22%3A200%2C%22action%22%3A%22x%22%7D")),
            200);
        WAIT_COMPARE(viewer.of(QStringLiteral("x")).size(), 1);
        const QString command = QStringLiteral(
            R"({"action":"send_to_room_member","room_id":"880501","params":{"target":["10005"],"raw":{"cmd":3001}}})");
        const QString injectAs = QStringLiteral("/__admin/room/inject_as?from=10001&frame=")
                                 + QString::fromLatin1(QUrl::toPercentEncoding(command));
        QCOMPARE(post(injectAs), 200);
        WAIT_COMPARE(viewer.of(QStringLiteral("send_to_room_member")).size(), 1);
        QCOMPARE(post(QStringLiteral("/__admin/room/kick?uasid=10005&message=bye")), 200);
        WAIT_COMPARE(viewer.received.last().value(QStringLiteral("code")).toInt(), 301);
        QCOMPARE(post(QStringLiteral("/__admin/room/refuse?count=1&status=500")), 200);
        Member refused(m_standin, QLatin1String(kGuest));
        WAIT_COMPARE(m_room->handshakes().size(), 2);
        QVERIFY(!m_room->handshakes().last().accepted);
    }

    void badContentLengthIsRefused_data()
    {
        QTest::addColumn<QByteArray>("length");
        QTest::newRow("negative") << QByteArray("-5");
        QTest::newRow("not a number") << QByteArray("abc");
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999");
    }
    void badContentLengthIsRefused()
    {
        QFETCH(QByteArray, length);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_standin.port());
        QVERIFY(socket.waitForConnected(TestSupport::timeoutMs()));
        socket.write("POST /test/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\nabc");
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            TestSupport::timeoutMs()));
        answer += socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
    }

    void historyIsBoundedAndEmptyRoomsFreed()
    {
        const qsizetype roomsBefore = m_room->roomCount();
        const int sent = int(2 * standin::StandinRoom::kKeptChat) + 5;
        {
            Member guest(m_standin, QLatin1String(kGuest));
            QVERIFY(guest.join());
            for (int i = 1; i <= sent; ++i)
                guest.send(QStringLiteral("push_message_text"),
                           QJsonObject{{QStringLiteral("message"), QString::number(i)}});
            WAIT_COMPARE(guest.of(QStringLiteral("push_message_text")).size(), sent);

            // The newest page, then the page before it, still come as before.
            guest.send(QStringLiteral("pull_history_message"), QJsonObject());
            WAIT_COMPARE(guest.of(QStringLiteral("pull_history_message")).size(), 1);
            const QJsonArray newest =
                guest.data(QStringLiteral("pull_history_message")).value(QStringLiteral("chat_message_list")).toArray();
            QCOMPARE(newest.size(), 20);
            QCOMPARE(newest.last().toObject().value(QStringLiteral("content")).toString(), QString::number(sent));
            guest.send(QStringLiteral("pull_history_message"),
                       QJsonObject{
                           {QStringLiteral("reverse"), QStringLiteral("1")},
                           {QStringLiteral("first_detail_id"), newest.first().toObject().value(QStringLiteral("id"))}});
            WAIT_COMPARE(guest.of(QStringLiteral("pull_history_message")).size(), 2);
            const QJsonArray older =
                guest.data(QStringLiteral("pull_history_message")).value(QStringLiteral("chat_message_list")).toArray();
            QCOMPARE(older.last().toObject().value(QStringLiteral("content")).toString(), QString::number(sent - 20));
            QCOMPARE(m_room->roomCount(), roomsBefore + 1);
            QVERIFY(m_room->frames().size() <= 2 * standin::StandinRoom::kKeptFrames);
        }
        // The last member out frees the room with everything it kept.
        WAIT_COMPARE(m_room->roomCount(), roomsBefore);
    }
};

QTEST_MAIN(TestStandinRoom)
#include "tst_standin_room.moc"
