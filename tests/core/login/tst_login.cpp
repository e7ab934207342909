// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The post-login steps and the session's login endpoints against the local stand-in.

#include "ApiRecorder.h"
#include "Standin.h"
#include "StandinSession.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/api/NQAPIClient.h"
#include "core/api/NQServerFactory.h"
#include "core/login/APPStepOne.h"
#include "core/login/VLMDeviceInfoDataEngine.h"
#include "core/login/VLMRefreshtokenDataEngine.h"
#include "core/login/VLMWebLaunchLoginDataEngine.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

struct ChainOutcome {
    int calls = 0;
    std::optional<UserModel> user;
    std::optional<CDNModel> cdn;
    QString serverTime;
    std::optional<NQAPIError> error;
    qint64 durationMs = 0; // from the start of the chain to its completion
};

std::shared_ptr<ChainOutcome> runChain(UserSession &session)
{
    auto outcome = std::make_shared<ChainOutcome>();
    QElapsedTimer clock;
    clock.start();
    APPStepOne::create(session)->stepWithBlock(
        [outcome, clock](const std::optional<UserModel> &user, const std::optional<CDNModel> &cdn,
                         const QString &serverTime, const std::optional<NQAPIError> &error) {
            ++outcome->calls;
            outcome->durationMs = clock.elapsed();
            outcome->user = user;
            outcome->cdn = cdn;
            outcome->serverTime = serverTime;
            outcome->error = error;
        });
    return outcome;
}

using TestSupport::Outcome;
using TestSupport::recorder;

const QString kTimestamp = QStringLiteral("/api/v1/server/timestamp");
const QString kUserview = QStringLiteral("/api/v1/userview");
const QString kCdnhostkey = QStringLiteral("/api/v1/cdnhostkey");

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void chainSucceeds();
    void timeDifference_data();
    void timeDifference();
    void chainFailures_data();
    void chainFailures();
    void cdnKeyUnscrambling();
    void deviceReportWithoutLogin();
    void refreshGoesToProductionHost();
    void webLaunchLogin();

private:
    QStringList pathsRequested();
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The session the chain fills; the API calls carry its token.
    UserSession m_session;
};

void TestLogin::initTestCase()
{
    QVERIFY(TestSupport::startStandin(m_standin));
    NQAPIClient::sharedInstance()->setSession(&m_session);
}

void TestLogin::init()
{
    m_standin.http().clearFaults();
    m_standin.http().clearRequests();
    m_standin.data().remove(QStringLiteral("server_time_offset"));
    m_standin.data().remove(QStringLiteral("server_time_as_text"));
    UserDefaults::standard().remove(QStringLiteral("user_id"));
    m_session.setAccesstoken(m_standin.issueTokens(QStringLiteral("10001")).access);
    m_session.setUsermodel(std::nullopt);
    m_session.setCdnModel(std::nullopt);
    m_session.setServerClientDifftime(0);
}

QStringList TestLogin::pathsRequested()
{
    QStringList paths;
    for (const standin::Request &request : m_standin.http().requests())
        paths.append(request.path);
    return paths;
}

void TestLogin::chainSucceeds()
{
    auto outcome = runChain(m_session);
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY2(!outcome->error, qPrintable(outcome->error ? outcome->error->description : QString()));
    QCOMPARE(pathsRequested(), (QStringList{kTimestamp, kUserview, kCdnhostkey}));

    QCOMPARE(outcome->user->user_id, QStringLiteral("10001"));
    QCOMPARE(outcome->user->nickname, QStringLiteral("王主播"));
    QCOMPARE(outcome->user->company.title, QStringLiteral("杏林医学教育"));
    QCOMPARE(outcome->cdn->cdn_url, m_standin.cdnUrl());
    QCOMPARE(outcome->cdn->cdn_key, m_standin.cdnKey());
    QCOMPARE(outcome->cdn->cdn_time, m_standin.cdnTime());
    QVERIFY(!outcome->serverTime.isEmpty());

    QCOMPARE(m_session.usermodel()->user_id, QStringLiteral("10001"));
    QCOMPARE(m_session.cdnModel()->cdn_key, m_standin.cdnKey());
    QCOMPARE(UserDefaults::standard().string(QStringLiteral("user_id")), QStringLiteral("10001"));
    // The session can now sign CDN paths the stand-in accepts.
    QVERIFY(m_session.getCDNURLWithURL(QStringLiteral("a.png")).startsWith(m_standin.cdnUrl()));
    TestSupport::quietWindow(50);
    QCOMPARE(outcome->calls, 1);
}

void TestLogin::timeDifference_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("asText");
    QTest::newRow("ahead 5") << 5 << false;
    QTest::newRow("behind 5") << -5 << false;
    QTest::newRow("ahead 5, numeric text") << 5 << true;
    QTest::newRow("in step") << 0 << false;
}

void TestLogin::timeDifference()
{
    QFETCH(int, offset);
    QFETCH(bool, asText);
    m_standin.data().insert(QStringLiteral("server_time_offset"), offset);
    m_standin.data().insert(QStringLiteral("server_time_as_text"), asText);
    auto outcome = runChain(m_session);
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    // The server sends whole seconds, so up to one second of the local clock's fraction may round either way; and the
    // server's time is read when its answer is written, the local one when the chain ends: the requests in between
    // may take any time on a busy machine, so the chain's measured duration, in whole seconds up, widens the
    // tolerance.
    const double tolerance = std::ceil(1 + outcome->durationMs / 1000.0);
    QVERIFY2(
        qAbs(m_session.serverClientDifftime() - offset) <= tolerance,
        qPrintable(
            QStringLiteral("%1 (chain took %2 ms)").arg(m_session.serverClientDifftime()).arg(outcome->durationMs)));
}

void TestLogin::chainFailures_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("requested");

    const QStringList one{kTimestamp}, two{kTimestamp, kUserview}, three{kTimestamp, kUserview, kCdnhostkey};
    QTest::newRow("server time refused") << kTimestamp << int(standin::Fault::ApiError) << QByteArray() << 500 << one;
    QTest::newRow("server time not a number")
        << kTimestamp << int(standin::Fault::RawBody) << QByteArray(R"({"code":200,"data":"soon"})") << -800 << one;
    QTest::newRow("user refused") << kUserview << int(standin::Fault::ApiError) << QByteArray() << 500 << two;
    QTest::newRow("user without id") << kUserview << int(standin::Fault::RawBody)
                                     << QByteArray(R"({"code":200,"data":{"nickname":"x"}})") << -800 << two;
    QTest::newRow("CDN refused") << kCdnhostkey << int(standin::Fault::ApiError) << QByteArray() << 500 << three;
    QTest::newRow("CDN key not Base64") << kCdnhostkey << int(standin::Fault::RawBody)
                                        << QByteArray(R"({"code":200,"data":{"url":"u","key":"***"}})") << -800
                                        << three;
    QTest::newRow("CDN reply not JSON") << kCdnhostkey << int(standin::Fault::RawBody) << QByteArray("oops") << -800
                                        << three;
}

void TestLogin::chainFailures()
{
    QFETCH(QString, failingPath);
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QStringList, requested);

    // What an earlier run left in the session stays untouched.
    CDNModel earlier;
    earlier.cdn_url = QStringLiteral("https://cdn.example.test");
    earlier.cdn_key = QStringLiteral("old-key");
    earlier.cdn_time = QStringLiteral("1");
    m_session.setCdnModel(earlier);
    UserDefaults::standard().setValue(QStringLiteral("user_id"), QStringLiteral("previous"));

    standin::Fault fault;
    fault.kind = standin::Fault::Kind(kind);
    fault.code = code;
    fault.body = body;
    m_standin.http().addFault(failingPath, fault);

    auto outcome = runChain(m_session);
    WAIT_COMPARE(outcome->calls, 1);
    TestSupport::quietWindow(100);
    QCOMPARE(outcome->calls, 1);
    QVERIFY(outcome->error);
    QCOMPARE(outcome->error->code, code);
    QVERIFY(!outcome->user && !outcome->cdn && outcome->serverTime.isEmpty());
    QCOMPARE(pathsRequested(), requested);

    QCOMPARE(m_session.cdnModel()->cdn_key, QStringLiteral("old-key"));
    QVERIFY(!m_session.usermodel());
    QCOMPARE(UserDefaults::standard().string(QStringLiteral("user_id")), QStringLiteral("previous"));
}

void TestLogin::cdnKeyUnscrambling()
{
    const auto roundTrip =
        APPStepOne::unscrambleCDNKey(standin::scrambleCdnKey(QStringLiteral("k3y"), QStringLiteral("1700000000")));
    QVERIFY(roundTrip);
    QCOMPARE(roundTrip->first, QStringLiteral("k3y"));
    QCOMPARE(roundTrip->second, QStringLiteral("1700000000"));

    const QString noSeparator = QString::fromLatin1(QByteArray("abcdefghijklmnopqrstuvwxyz").toBase64());
    for (const QString &bad : {QString(), QStringLiteral("***"), QStringLiteral("YWJj"), noSeparator})
        QVERIFY2(!APPStepOne::unscrambleCDNKey(bad), qPrintable(bad));
}

void TestLogin::deviceReportWithoutLogin()
{
    m_session.setAccesstoken(QString());
    auto outcome = std::make_shared<Outcome>();
    VLMDeviceInfoDataEngine::control(nullptr, recorder(outcome));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    const auto requests = m_standin.http().requestsFor(QStringLiteral("/api/v1/devices"));
    QCOMPARE(requests.size(), 1);
    const standin::Request &sent = requests.first();
    QVERIFY(!sent.has(QStringLiteral("accesstoken")));
    QCOMPARE(sent.param(QStringLiteral("pushservice")), QStringLiteral("0"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                .match(sent.param(QStringLiteral("systemversion")))
                .hasMatch());
    QVERIFY(sent.has(QStringLiteral("uuid")));
    QVERIFY(!sent.param(QStringLiteral("devicestype")).isEmpty());

    // The logged-in endpoints refuse a missing token.
    auto refused = std::make_shared<Outcome>();
    NQBaseDataEngine::callAPIWithServiceType(nullptr, NQServiceType::Main, kUserview, {},
                                             NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                             recorder(refused));
    WAIT_COMPARE(refused->calls, 1);
    QVERIFY(refused->error);
    QCOMPARE(refused->error->code, 401);
}

void TestLogin::refreshGoesToProductionHost()
{
    // The environment's base points nowhere; the refresh still reaches the production host.
    NQBaseServers *server = NQServerFactory::sharedInstance()->serviceWithType(0);
    UserDefaults::standard().setValue(QStringLiteral("VLMMainServer"), QStringLiteral("http://127.0.0.1:1"));
    server->setEnvironmentType(NQBaseServers::Custom);

    const standin::Standin::Tokens tokens = m_standin.issueTokens(QStringLiteral("10002"));
    auto outcome = std::make_shared<Outcome>();
    VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(tokens.refresh, nullptr, recorder(outcome));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY2(!outcome->error, qPrintable(QString::number(outcome->error ? outcome->error->code : 0)));
    const QString access = outcome->reply[QStringLiteral("data")][QStringLiteral("user_access_token")].toString();
    QCOMPARE(m_standin.userForAccessToken(access), std::optional<QString>(QStringLiteral("10002")));

    server->setEnvironmentType(NQBaseServers::Release);
    UserDefaults::standard().setValue(QStringLiteral("VLMMainServer"), m_standin.baseUrl());
    server->setEnvironmentType(NQBaseServers::Custom);

    auto refused = std::make_shared<Outcome>();
    VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(QStringLiteral("rt-unknown"), nullptr,
                                                                  recorder(refused));
    WAIT_COMPARE(refused->calls, 1);
    QVERIFY(refused->error);
}

void TestLogin::webLaunchLogin()
{
    m_standin.data().insert(QStringLiteral("launch_tokens"),
                            QJsonObject{{QStringLiteral("lt-1"), QStringLiteral("10003")}});
    auto outcome = std::make_shared<Outcome>();
    VLMWebLaunchLoginDataEngine::control(nullptr, QStringLiteral("lt-1"), QStringLiteral("3600"), recorder(outcome));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    const QString access = outcome->reply[QStringLiteral("data")][QStringLiteral("user_access_token")].toString();
    QCOMPARE(m_standin.userForAccessToken(access), std::optional<QString>(QStringLiteral("10003")));
    const auto sent = m_standin.http().requestsFor(QStringLiteral("/desktop/v1/launchlogin"));
    QCOMPARE(sent.first().param(QStringLiteral("token_expire")), QStringLiteral("3600"));

    // A launch token works once.
    auto again = std::make_shared<Outcome>();
    VLMWebLaunchLoginDataEngine::control(nullptr, QStringLiteral("lt-1"), QStringLiteral("3600"), recorder(again));
    WAIT_COMPARE(again->calls, 1);
    QVERIFY(again->error);
    QCOMPARE(again->error->code, 403);
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
