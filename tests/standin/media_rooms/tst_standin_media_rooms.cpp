// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The lives' media rooms on a real room media server, seen by a client that is not the engine: a plain WebSocket
// speaking the server's own protocol with what the stand-in's signature endpoint gives an ordinary member. With it a
// member cannot create, destroy, edit or record a room, nor kick, mute or forward anybody, and it enters its own live's
// room only. Rooms come from the stand-in: on the cloud path with anybody's signature, on the older path with the
// first host's; they are made again when the server comes back. A member publishes only under its own user's names,
// keeps its session to itself, and its signature lasts hours, not days, and is worth nothing past the server's gate.
#include "AvTestServer.h"
#include "StandinMedia.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

namespace {

constexpr quint32 kRoom = 880501; // live 501: cloud path, host 10001
constexpr quint32 kOtherRoom = 880504; // live 504: cloud path, host 10001
const QString kHost = QStringLiteral("10001");
const QString kMember = QStringLiteral("10005"); // a viewer with no role in any live

// One session with the media server over a plain WebSocket, one request at a time. What the server sends unasked
// (events of the room) is kept.
class RawClient {
public:
    RawClient()
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            m_inbox.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        // Any request keeps a session; the server ends one that stays quiet for a minute.
        m_keepAlive.setInterval(20000);
        QObject::connect(&m_keepAlive, &QTimer::timeout, [this] { send({{QStringLiteral("janus"), "keepalive"}}); });
    }

    // Opens a session with the session token and attaches to the rooms' plugin.
    bool open(const QUrl &server, const QString &sessionToken)
    {
        m_token = sessionToken;
        QNetworkRequest request(server);
        request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
        m_socket.open(request);
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                             TestSupport::timeoutMs()))
            return false;
        m_session = call({{QStringLiteral("janus"), "create"}}).value("data").toObject().value("id").toInteger();
        if (!m_session)
            return false;
        m_handle = call({{QStringLiteral("janus"), "attach"}, {QStringLiteral("plugin"), "janus.plugin.videoroom"}})
                       .value("data")
                       .toObject()
                       .value("id")
                       .toInteger();
        m_keepAlive.start();
        return m_handle != 0;
    }

    // A request to the rooms' plugin: its answer, or its event for this request.
    QJsonObject room(const QJsonObject &body)
    {
        const QJsonObject reply =
            call({{QStringLiteral("janus"), "message"}, {QStringLiteral("handle_id"), m_handle}, {"body", body}});
        return reply.value("plugindata").toObject().value("data").toObject();
    }

    // A request to the server itself: its whole answer.
    QJsonObject request(const QJsonObject &request) { return call(request); }
    void setToken(const QString &token) { m_token = token; }

    bool exists(quint32 room)
    {
        return this->room({{"request", "exists"}, {"room", qint64(room)}}).value("exists").toBool();
    }

    // The server told this session that the room was destroyed or that it was thrown out.
    [[nodiscard]] bool wasDisturbed() const
    {
        for (const QJsonObject &message : m_inbox) {
            const QJsonObject data = message.value("plugindata").toObject().value("data").toObject();
            if (data.value("videoroom") == QLatin1String("destroyed") || data.contains("kicked")
                || data.value("leaving") == QLatin1String("ok") || message.value("janus") == QLatin1String("hangup"))
                return true;
        }
        return false;
    }

private:
    QString send(QJsonObject request)
    {
        const QString transaction = QString::number(++m_transactions);
        request.insert("transaction", transaction);
        request.insert("token", m_token);
        if (m_session)
            request.insert("session_id", m_session);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        return transaction;
    }

    // Sends a request and waits for its answer (an acknowledgement is not one).
    QJsonObject call(const QJsonObject &request)
    {
        const QString transaction = send(request);
        QJsonObject answer;
        // No answer in time leaves it empty, which the callers' checks show.
        (void)QTest::qWaitFor(
            [&] {
                for (qsizetype i = 0; i < m_inbox.size(); ++i) {
                    if (m_inbox[i].value("transaction") == transaction
                        && m_inbox[i].value("janus") != QLatin1String("ack")) {
                        answer = m_inbox.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            TestSupport::timeoutMs());
        return answer;
    }

    QWebSocket m_socket;
    QTimer m_keepAlive;
    QString m_token;
    qint64 m_session = 0;
    qint64 m_handle = 0;
    int m_transactions = 0;
    QList<QJsonObject> m_inbox;
};

} // namespace

class TstStandinMediaRooms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void memberCannotChangeTheRoom_data();
    void memberCannotChangeTheRoom();
    void memberEntersItsLivesRoomOnly_data();
    void memberEntersItsLivesRoomOnly();
    void roomsComeFromTheSignatures();
    void memberPublishesOnlyAsItself_data();
    void memberPublishesOnlyAsItself();
    void memberRenamesItselfNever();
    void sessionStaysWithItsUser();
    void signatureLastsHoursAndOnlyAtTheGate();
    void roomsComeBackWithTheServer();

private:
    // The signature the stand-in's endpoint gives a user for a room: {session token, room token}.
    QStringList signature(const QString &userId, quint32 room)
    {
        return m_servers.signatureFor(userId, room).split(QLatin1Char(' '));
    }

    TestSupport::AvTestServer m_servers;
    QStringList m_memberSignature;
    RawClient m_host; // the live's host, in its room
    RawClient m_member; // an ordinary member's session
    qint64 m_hostId = 0;
};

void TstStandinMediaRooms::initTestCase()
{
    QVERIFY2(m_servers.start(), qPrintable(m_servers.janus().error()));
    const QStringList host = signature(kHost, kRoom);
    QCOMPARE(host.size(), 2);
    QVERIFY(m_host.open(m_servers.roomServer(), host[0]));
    const QJsonObject joined = m_host.room({{"request", "join"},
                                            {"ptype", "publisher"},
                                            {"room", qint64(kRoom)},
                                            {"display", "c:10001"},
                                            {"token", host[1]}});
    QCOMPARE(joined.value("videoroom").toString(), QStringLiteral("joined"));
    m_hostId = joined.value("id").toInteger();
    QVERIFY(signature(kHost, kOtherRoom).size() == 2); // the other live's room is made too

    m_memberSignature = signature(kMember, kRoom);
    QCOMPARE(m_memberSignature.size(), 2);
    QVERIFY(m_member.open(m_servers.roomServer(), m_memberSignature[0]));
}

void TstStandinMediaRooms::memberCannotChangeTheRoom_data()
{
    QTest::addColumn<QJsonObject>("body");
    const qint64 room = kRoom;
    const QString ownToken = m_memberSignature.value(1);
    QTest::newRow("create the live's room again") << QJsonObject{{"request", "create"}, {"room", room}};
    QTest::newRow("create a room") << QJsonObject{{"request", "create"}, {"room", 990077}};
    QTest::newRow("create with a guessed admin key")
        << QJsonObject{{"request", "create"}, {"room", 990077}, {"admin_key", "admin"}};
    QTest::newRow("create with its token as admin key")
        << QJsonObject{{"request", "create"}, {"room", 990077}, {"admin_key", ownToken}};
    QTest::newRow("destroy") << QJsonObject{{"request", "destroy"}, {"room", room}};
    QTest::newRow("destroy with its token as secret")
        << QJsonObject{{"request", "destroy"}, {"room", room}, {"secret", ownToken}};
    QTest::newRow("edit the secret") << QJsonObject{{"request", "edit"}, {"room", room}, {"new_secret", "mine"}};
    QTest::newRow("edit a pin in") << QJsonObject{{"request", "edit"}, {"room", room}, {"new_pin", "1234"}};
    QTest::newRow("kick the host") << QJsonObject{{"request", "kick"}, {"room", room}, {"id", m_hostId}};
    QTest::newRow("mute the host") << QJsonObject{
        {"request", "moderate"}, {"room", room}, {"id", m_hostId}, {"mid", "0"}, {"mute", true}};
    QTest::newRow("switch the token check off")
        << QJsonObject{{"request", "allowed"}, {"room", room}, {"action", "disable"}};
    QTest::newRow("forward the host's media")
        << QJsonObject{{"request", "rtp_forward"},
                       {"room", room},
                       {"publisher_id", m_hostId},
                       {"host", "127.0.0.1"},
                       {"streams", QJsonArray{QJsonObject{{"mid", "0"}, {"port", 5004}}}}};
    QTest::newRow("record the room") << QJsonObject{{"request", "enable_recording"}, {"room", room}, {"record", true}};
}

void TstStandinMediaRooms::memberCannotChangeTheRoom()
{
    QFETCH(QJsonObject, body);
    const QJsonObject reply = m_member.room(body);
    QVERIFY2(reply.value("error_code").toInt() != 0, QJsonDocument(reply).toJson().constData());
    QCOMPARE(reply.value("videoroom").toString(), QStringLiteral("event"));

    // The room is as it was: there, the host in it and undisturbed, and no other room came.
    QVERIFY(m_member.exists(kRoom));
    QVERIFY(!m_member.exists(990077));
    const QJsonArray participants =
        m_member.room({{"request", "listparticipants"}, {"room", qint64(kRoom)}}).value("participants").toArray();
    QVERIFY(std::any_of(participants.begin(), participants.end(),
                        [this](const QJsonValue &p) { return p.toObject().value("id").toInteger() == m_hostId; }));
    QTest::qWait(50); // anything the server tells the host about it has arrived
    QVERIFY(!m_host.wasDisturbed());
}

void TstStandinMediaRooms::memberEntersItsLivesRoomOnly_data()
{
    QTest::addColumn<quint32>("room");
    QTest::addColumn<QString>("ptype");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("admitted");
    const QString session = m_memberSignature.value(0);
    const QString own = m_memberSignature.value(1);
    QString renamed = own;
    renamed.replace(QStringLiteral("room=880501"), QStringLiteral("room=880504"));
    const QString publisher = QStringLiteral("publisher");
    QTest::newRow("its live's room") << kRoom << publisher << own << true;
    QTest::newRow("its live's room without a token") << kRoom << publisher << QString() << false;
    QTest::newRow("its live's room with the session token") << kRoom << publisher << session << false;
    QTest::newRow("another live's room") << kOtherRoom << publisher << own << false;
    QTest::newRow("another live's room to watch") << kOtherRoom << QStringLiteral("subscriber") << own << false;
    QTest::newRow("another live's room, its token renamed") << kOtherRoom << publisher << renamed << false;
}

void TstStandinMediaRooms::memberEntersItsLivesRoomOnly()
{
    QFETCH(quint32, room);
    QFETCH(QString, ptype);
    QFETCH(QString, token);
    QFETCH(bool, admitted);
    QVERIFY(m_member.exists(room));
    RawClient client;
    QVERIFY(client.open(m_servers.roomServer(), m_memberSignature[0]));
    QJsonObject join{{"request", "join"}, {"ptype", ptype}, {"room", qint64(room)}, {"display", "c:10005"}};
    if (ptype == QLatin1String("subscriber"))
        join.insert("streams", QJsonArray{QJsonObject{{"feed", m_hostId}}});
    if (!token.isEmpty())
        join.insert("token", token);
    const QJsonObject reply = client.room(join);
    if (admitted) {
        QCOMPARE(reply.value("videoroom").toString(), QStringLiteral("joined"));
    } else {
        QCOMPARE(reply.value("error_code").toInt(), 433); // unauthorized
    }
}

void TstStandinMediaRooms::roomsComeFromTheSignatures()
{
    // A signature for a live the caller may not see, or for a room of no live, is refused and makes no room.
    QCOMPARE(m_servers.signatureReply(kMember, 880503).value("code").toInt(), 403); // password live, not signed up
    QVERIFY(!m_member.exists(880503));
    QCOMPARE(m_servers.signatureReply(kMember, 990078).value("code").toInt(), 404);
    QVERIFY(!m_member.exists(990078));

    // The cloud path's room comes with anybody's signature.
    QVERIFY(!m_member.exists(880505));
    QCOMPARE(signature(kMember, 880505).size(), 2);
    QVERIFY(m_member.exists(880505));

    // The older path's room (live 510: host 10002, compere 10001) comes with its first host's signature only.
    QCOMPARE(signature(QStringLiteral("10001"), 880510).size(), 2);
    QVERIFY(!m_member.exists(880510));
    QCOMPARE(signature(QStringLiteral("10002"), 880510).size(), 2);
    QVERIFY(m_member.exists(880510));
}

void TstStandinMediaRooms::memberPublishesOnlyAsItself_data()
{
    QTest::addColumn<QJsonObject>("join");
    QTest::addColumn<bool>("admitted");
    const QJsonObject publisher{{"request", "join"}, {"ptype", "publisher"}, {"room", qint64(kRoom)}};
    auto with = [&publisher](const QJsonObject &more) {
        QJsonObject join = publisher;
        for (auto it = more.begin(); it != more.end(); ++it)
            join.insert(it.key(), it.value());
        return join;
    };
    QTest::newRow("its camera") << with({{"display", "c:10005"}}) << true;
    QTest::newRow("its screen") << with({{"display", "s:10005"}}) << true;
    QTest::newRow("the host's camera") << with({{"display", "c:10001"}}) << false;
    QTest::newRow("the host's screen") << with({{"display", "s:10001"}}) << false;
    QTest::newRow("the host's camera, zero-padded") << with({{"display", "c:010001"}}) << false;
    QTest::newRow("a made-up member") << with({{"display", "c:99999"}}) << false;
    QTest::newRow("another kind of name") << with({{"display", "x:10005"}}) << false;
    QTest::newRow("no name") << publisher << false;
    QTest::newRow("its camera under an id it chose") << with({{"display", "c:10005"}, {"id", 4242}}) << false;
    QTest::newRow("joined and configured as the host")
        << with({{"request", "joinandconfigure"}, {"display", "c:10001"}}) << false;
    QTest::newRow("in other letters") << with({{"request", "JOIN"}, {"ptype", "Publisher"}, {"display", "c:10001"}})
                                      << false;
}

void TstStandinMediaRooms::memberPublishesOnlyAsItself()
{
    QFETCH(QJsonObject, join);
    QFETCH(bool, admitted);
    RawClient client;
    QVERIFY(client.open(m_servers.roomServer(), m_memberSignature[0]));
    join.insert("token", m_memberSignature[1]);
    const QJsonObject reply = client.room(join);
    if (admitted) {
        QCOMPARE(reply.value("videoroom").toString(), QStringLiteral("joined"));
        return;
    }
    QCOMPARE(reply.value("error_code").toInt(), 433);
    QVERIFY2(reply.value("error").toString().contains(QStringLiteral("c:10005 or s:10005")),
             qPrintable(reply.value("error").toString()));
    // Nobody of that name came into the room besides the host.
    const QJsonArray participants =
        client.room({{"request", "listparticipants"}, {"room", qint64(kRoom)}}).value("participants").toArray();
    QVERIFY(std::none_of(participants.begin(), participants.end(), [&](const QJsonValue &p) {
        return p.toObject().value("display") == join.value("display")
               && p.toObject().value("id").toInteger() != m_hostId;
    }));
}

void TstStandinMediaRooms::memberRenamesItselfNever()
{
    RawClient client;
    QVERIFY(client.open(m_servers.roomServer(), m_memberSignature[0]));
    QCOMPARE(client
                 .room({{"request", "join"},
                        {"ptype", "publisher"},
                        {"room", qint64(kRoom)},
                        {"display", "c:10005"},
                        {"token", m_memberSignature[1]}})
                 .value("videoroom")
                 .toString(),
             QStringLiteral("joined"));
    for (const char *request : {"configure", "publish"}) {
        const QJsonObject reply = client.room({{"request", request}, {"display", "c:10001"}});
        QCOMPARE(reply.value("error_code").toInt(), 433);
    }
    const QJsonArray participants =
        client.room({{"request", "listparticipants"}, {"room", qint64(kRoom)}}).value("participants").toArray();
    QVERIFY(std::none_of(participants.begin(), participants.end(), [this](const QJsonValue &p) {
        return p.toObject().value("display") == QLatin1String("c:10001")
               && p.toObject().value("id").toInteger() != m_hostId;
    }));
}

void TstStandinMediaRooms::sessionStaysWithItsUser()
{
    const QStringList host = signature(kHost, kRoom);
    RawClient client;
    QVERIFY(client.open(m_servers.roomServer(), m_memberSignature[0]));

    // The host's room token on the member's session, and the host's session token for a request of it.
    QJsonObject join{{"request", "join"}, {"ptype", "subscriber"}, {"room", qint64(kRoom)}, {"token", host[1]}};
    join.insert("streams", QJsonArray{QJsonObject{{"feed", m_hostId}}});
    QCOMPARE(client.room(join).value("error_code").toInt(), 433);
    client.setToken(host[0]);
    const QJsonObject attach{{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}};
    QCOMPARE(client.request(attach).value("error").toObject().value("code").toInt(), 403);

    // A renewed signature of the same user carries the session on.
    client.setToken(signature(kMember, kRoom).value(0));
    QCOMPARE(client.request(attach).value("janus").toString(), QStringLiteral("success"));

    // The service's token, which names no user, opens a session that joins no room.
    RawClient service;
    QVERIFY(service.open(m_servers.roomServer(), m_servers.media().sessionToken()));
    QCOMPARE(service
                 .room({{"request", "join"},
                        {"ptype", "publisher"},
                        {"room", qint64(kRoom)},
                        {"display", "c:10005"},
                        {"token", m_memberSignature[1]}})
                 .value("error_code")
                 .toInt(),
             433);
}

void TstStandinMediaRooms::signatureLastsHoursAndOnlyAtTheGate()
{
    // Issued for a few hours from now, not a day.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString &token : std::as_const(m_memberSignature)) {
        const qint64 expiry = token.section(QLatin1Char(','), 0, 0).toLongLong();
        QVERIFY(expiry > now + 3600);
        QVERIFY(expiry <= now + 4 * 3600);
    }

    // An ended signature opens no session.
    RawClient ended;
    QVERIFY(!ended.open(m_servers.roomServer(), m_servers.media().signature(kMember, kRoom, -1).section(' ', 0, 0)));

    // The server's own port takes none of the members' tokens.
    RawClient direct;
    QVERIFY(!direct.open(QUrl(m_servers.janus().serverUrl()), m_memberSignature[0]));
}

void TstStandinMediaRooms::roomsComeBackWithTheServer()
{
    m_servers.stopMediaServer();
    QVERIFY2(m_servers.restartMediaServer(), qPrintable(m_servers.janus().error()));
    RawClient client;
    QVERIFY(client.open(m_servers.roomServer(), m_memberSignature[0]));
    QVERIFY(QTest::qWaitFor([&] { return client.exists(kRoom) && client.exists(880510); }, TestSupport::timeoutMs()));
    QVERIFY(!client.exists(880503));

    // The server's log has no key in it.
    QFile log(m_servers.janus().logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(m_servers.adminKey()));
    QVERIFY(!text.contains(m_servers.media().tokenSecret()));
}

QTEST_MAIN(TstStandinMediaRooms)
#include "TestWaits.h"
#include "tst_standin_media_rooms.moc"
