// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The stand-in's media-signature endpoints: a signature only for the logged-in caller and only for itself, with the
// room server's address; the older stack's account.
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
    QString m_token; // user 10001's access token
};

void TestStandinMedia::initTestCase()
{
    QVERIFY(m_standin.start());
    standin::StandinMedia::of(m_standin)->setRoomServer(QUrl(QStringLiteral("ws://127.0.0.1:9999")));
    m_token = m_standin.issueTokens(QStringLiteral("10001")).access;
}

QJsonObject TestStandinMedia::call(const QByteArray &method, const QString &path, const QUrlQuery &query)
{
    QUrl url(m_standin.baseUrl() + path);
    url.setQuery(query);
    QNetworkReply *reply = m_network.sendCustomRequest(QNetworkRequest(url), method);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(TestSupport::timeoutMs()))
        return {};
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

void TestStandinMedia::signature_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("webrtc");
    QTest::addColumn<int>("code");
    QTest::newRow("own, cloud path") << "10001" << "880501" << true << "1" << 200;
    QTest::newRow("own, older path") << "10001" << "880501" << true << "" << 200;
    QTest::newRow("another user's") << "10002" << "880501" << true << "1" << 403;
    QTest::newRow("not logged in") << "10001" << "880501" << false << "1" << 401;
    QTest::newRow("room not a number") << "10001" << "88x" << true << "1" << 400;
    QTest::newRow("room 0") << "10001" << "0" << true << "1" << 400;
    QTest::newRow("room beyond 32 bits") << "10001" << "4294967296" << true << "1" << 400;
}

void TestStandinMedia::signature()
{
    QFETCH(QString, user);
    QFETCH(QString, room);
    QFETCH(bool, withToken);
    QFETCH(QString, webrtc);
    QFETCH(int, code);
    QUrlQuery query{{QStringLiteral("user"), user}, {QStringLiteral("room_id"), room}};
    if (!webrtc.isEmpty())
        query.addQueryItem(QStringLiteral("webrtc"), webrtc);
    if (withToken)
        query.addQueryItem(QStringLiteral("accesstoken"), m_token);
    const QJsonObject reply = call("GET", QStringLiteral("/api/v1/tlssig"), query);
    QCOMPARE(reply.value(QStringLiteral("code")).toInt(), code);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (code != 200) {
        QVERIFY(data.isEmpty());
        return;
    }
    // "<expiry>,janus,<plugin>:<signature>", valid for a while.
    const QStringList parts = data.value(QStringLiteral("sig")).toString().split(QLatin1Char(':'));
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts.first().section(QLatin1Char(','), 0, 0).toLongLong() > QDateTime::currentSecsSinceEpoch() + 3600);
    QCOMPARE(data.value(QStringLiteral("server")).toString(), QStringLiteral("ws://127.0.0.1:9999"));
    QCOMPARE(data.contains(QStringLiteral("privMapEncrypt")), webrtc == QLatin1String("1"));
}

void TestStandinMedia::olderStackAccount()
{
    const QJsonObject reply =
        call("POST", QStringLiteral("/api/v1/iliveaccount"), QUrlQuery{{QStringLiteral("accesstoken"), m_token}});
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QVERIFY(data.value(QStringLiteral("sdkappid")).toString().toInt() > 0);
    QCOMPARE(data.value(QStringLiteral("type")).toString(), QStringLiteral("ilive"));
    QCOMPARE(call("POST", QStringLiteral("/api/v1/iliveaccount"), {}).value(QStringLiteral("code")).toInt(), 401);
}

QTEST_MAIN(TestStandinMedia)
#include "tst_standin_media.moc"
