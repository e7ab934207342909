// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The stand-in's media-signature endpoints: a signature only for the logged-in caller, only for itself and only for
// the room of a live it may see, naming that room and that user, with the room server's address; the older stack's
// account.
#include "Standin.h"
#include "StandinMedia.h"
#include "TestWaits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

class TestStandinMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signature_data();
    void signature();
    void olderStackAccount();

private:
    QJsonObject call(const QByteArray &method, const QString &path, const QUrlQuery &query);

    standin::Standin m_standin;
    QNetworkAccessManager m_network;
    QHash<QString, QString> m_tokens; // access tokens by user
};

void TestStandinMedia::initTestCase()
{
    QVERIFY(m_standin.start());
    // The address is only echoed back in the signature reply, where the test compares it; nothing
    // here connects to it.
    standin::StandinMedia::of(m_standin)->setRoomServer(QUrl(QStringLiteral("ws://127.0.0.1:9999")));
    // Only these two users can be callers in the table; another id would find no token in the hash
    // and send an empty one.
    for (const char *user : {"10001", "10005"})
        m_tokens.insert(QLatin1String(user), m_standin.issueTokens(QLatin1String(user)).access);
}

// Parameters travel in the URL for POST as well as GET, and no body is sent. A timeout gives an
// empty object, whose code reads as 0 and so matches no expected code.
QJsonObject TestStandinMedia::call(const QByteArray &method, const QString &path, const QUrlQuery &query)
{
    QUrl url(m_standin.baseUrl() + path);
    url.setQuery(query);
    QNetworkReply *reply = m_network.sendCustomRequest(QNetworkRequest(url), method);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(TestSupport::timeoutMs()))
        return {};
    // Deletion waits for the event loop, so the body can still be read on the next line.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

void TestStandinMedia::signature_data()
{
    QTest::addColumn<QString>("caller"); // "" when not logged in
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("webrtc");
    QTest::addColumn<int>("code");
    // clang-format off
    QTest::newRow("own, cloud path") << "10001" << "10001" << "880501" << "1" << 200;
    // An empty webrtc leaves the parameter out of the request altogether.
    QTest::newRow("own, older path") << "10001" << "10001" << "880501" << "" << 200;
    QTest::newRow("another user's") << "10001" << "10002" << "880501" << "1" << 403;
    QTest::newRow("not logged in") << "" << "10001" << "880501" << "1" << 401;
    QTest::newRow("room not a number") << "10001" << "10001" << "88x" << "1" << 400;
    QTest::newRow("room 0") << "10001" << "10001" << "0" << "1" << 400;
    // 4294967296 is 2^32, one more than an unsigned 32-bit number holds; cut to 32 bits it would
    // become 0.
    QTest::newRow("room beyond 32 bits") << "10001" << "10001" << "4294967296" << "1" << 400;
    QTest::newRow("room of no live") << "10001" << "10001" << "880599" << "1" << 404;
    QTest::newRow("live not signed up for") << "10005" << "10005" << "880503" << "1" << 403;
    QTest::newRow("live of a role, not signed up") << "10001" << "10001" << "880510" << "" << 200;
    QTest::newRow("open live, any member") << "10005" << "10005" << "880504" << "1" << 200;
    // clang-format on
}

void TestStandinMedia::signature()
{
    QFETCH(QString, caller);
    QFETCH(QString, user);
    QFETCH(QString, room);
    QFETCH(QString, webrtc);
    QFETCH(int, code);
    QUrlQuery query{{QStringLiteral("user"), user}, {QStringLiteral("room_id"), room}};
    if (!webrtc.isEmpty())
        query.addQueryItem(QStringLiteral("webrtc"), webrtc);
    if (!caller.isEmpty())
        query.addQueryItem(QStringLiteral("accesstoken"), m_tokens.value(caller));
    const QJsonObject reply = call("GET", QStringLiteral("/api/v1/tlssig"), query);
    QCOMPARE(reply.value(QStringLiteral("code")).toInt(), code);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // A refusal must carry no data, whether the field is missing or an empty object.
    if (code != 200) {
        QVERIFY(data.isEmpty());
        return;
    }
    // A session token and a room token, each "<expiry>,<realm>,...:<signature>", valid for a while and naming the
    // room and the user.
    const QStringList tokens = data.value(QStringLiteral("sig")).toString().split(QLatin1Char(' '));
    QCOMPARE(tokens.size(), 2);
    // The closing colon pins the end of the user id: "user=10001:" does not match a token for
    // 100012.
    const QString names = QStringLiteral("room=%1,user=%2:").arg(room, user);
    // The session token must name the plain "janus" realm before the plugin, which the room
    // token's check does not ask for.
    QVERIFY(tokens[0].contains(QStringLiteral(",janus,janus.plugin.videoroom,") + names));
    QVERIFY(tokens[1].contains(QStringLiteral(",janus.plugin.videoroom,") + names));
    for (const QString &token : tokens) {
        // The expiry is in seconds since the epoch and must lie over an hour ahead.
        QVERIFY(token.section(QLatin1Char(','), 0, 0).toLongLong() > QDateTime::currentSecsSinceEpoch() + 3600);
        // Takes everything after the first colon; only the signature's length is checked here, not
        // its value.
        QVERIFY(token.section(QLatin1Char(':'), 1).size() >= 20);
    }
    QCOMPARE(data.value(QStringLiteral("server")).toString(), QStringLiteral("ws://127.0.0.1:9999"));
    QCOMPARE(data.contains(QStringLiteral("privMapEncrypt")), webrtc == QLatin1String("1"));
}

void TestStandinMedia::olderStackAccount()
{
    const QJsonObject reply = call("POST", QStringLiteral("/api/v1/iliveaccount"),
                                   QUrlQuery{{QStringLiteral("accesstoken"), m_tokens.value(QStringLiteral("10001"))}});
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The id must arrive as a JSON string: a number would read as an empty string, then 0, and
    // fail.
    QVERIFY(data.value(QStringLiteral("sdkappid")).toString().toInt() > 0);
    QCOMPARE(data.value(QStringLiteral("type")).toString(), QStringLiteral("ilive"));
    QCOMPARE(call("POST", QStringLiteral("/api/v1/iliveaccount"), {}).value(QStringLiteral("code")).toInt(), 401);
}

QTEST_MAIN(TestStandinMedia)
#include "tst_standin_media.moc"
