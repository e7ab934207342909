// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The API client layer over real sockets against the local stand-in: environments and URLs, the parameters a
// request carries, reply handling and its error paths, cancelling with the owner, uploads and error display.

#include "ApiRecorder.h"
#include "Standin.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/api/NQAPIClient.h"
#include "core/api/NQAPIURLRequestGenerator.h"
#include "core/api/NQBaseDataEngine.h"
#include "core/api/NQErrorPresenter.h"
#include "core/api/NQNetworkingAutoCancelRequests.h"
#include "core/api/NQServerFactory.h"
#include "core/api/VLMMainServer.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <limits>

namespace {

using TestSupport::Outcome;
using TestSupport::recorder;

// Shared by captureLog, which fills it while it is the installed message handler, and
// requestLogMasksSecrets, which clears it first and afterwards reads all lines joined into one
// string.
QStringList g_log;
// Qt takes a plain function pointer as message handler, so the lines go to a namespace-level list
// instead of a captured variable. The type is ignored: messages of every level are collected
// alike, and none is printed while this handler is installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

// The three hosts are written to the settings by initTestCase() and used again to build the
// expected URLs in the data tables, so both sides change together. Names under .test are reserved
// and do not resolve on the public network.
const QString kProduction = QStringLiteral("https://api.example.test");
const QString kSandbox = QStringLiteral("https://sandbox.example.test");
const QString kWebSite = QStringLiteral("https://www.example.test");
// A reply whose code is no exact integer: the call fails with code 0.
constexpr int kNoCode = std::numeric_limits<int>::min();

} // namespace

class TestApi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void environmentFromSettings();
    void environments_data();
    void environments();
    void makingTheDescriptionForgetsCustomBase();
    void joining();
    void parametersByHost_data();
    void parametersByHost();
    void ownParametersWinAndStoreLookupGetsNone();
    void formEncodingSurvives_data();
    void formEncodingSurvives();
    void requestLogMasksSecrets();
    void replyHandling_data();
    void replyHandling();
    void contentTypeDecides_data();
    void contentTypeDecides();
    void totalDeadline();
    void redirectsStayOnTheAskedHost_data();
    void redirectsStayOnTheAskedHost();
    void fixedUrlsNeedHttpsOrLoopback_data();
    void fixedUrlsNeedHttpsOrLoopback();
    void replyBodyLimit();
    void ownerDestroyedCancelsEveryCall();
    void cancelledCallsGiveBackTheirConnections();
    void callThatCannotBeBuiltStillCompletes();
    void multipartUpload();
    void unreadableUploadFileFailsTheCall();
    void alertTypes_data();
    void alertTypes();

private:
    void useStandin();
    std::shared_ptr<Outcome> call(const QString &path, const QVariantMap &params = {},
                                  unsigned type = NQAPIBaseRequestDataModel::FormPost, QObject *owner = nullptr);

    // Members are built in declaration order and destroyed in reverse, so the server is there
    // before the session and outlives it.
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The session whose token the calls carry.
    UserSession m_session;
};

// Order matters here: the test settings are chosen before anything is written, and the server is
// started before its base URL is read. The session stays registered with the shared client for the
// whole run; init() only changes the token it holds.
void TestApi::initTestCase()
{
    TestSupport::useTestSettings();
    QVERIFY(m_standin.start());
    NQAPIClient::sharedInstance()->setSession(&m_session);
    // The documented way of pointing the client at another server.
    AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
    AppSettings::setValue(AppSettings::kCustomApiBaseUrl, m_standin.baseUrl());
    AppSettings::setValue(AppSettings::kProductionApiHost, kProduction);
    AppSettings::setValue(AppSettings::kSandboxApiHost, kSandbox);
    AppSettings::setValue(AppSettings::kWebSite, kWebSite);
    // ownParametersWinAndStoreLookupGetsNone() expects exactly this text back as the "appversion"
    // parameter.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.0"));
}

// Undoes what an earlier test may have left behind. Faults are counted, so a test that adds one
// for five requests and uses a single one would otherwise spoil the next test's calls; the
// recorded requests are cleared because several tests count them or expect none.
void TestApi::init()
{
    m_standin.http().clearFaults();
    m_standin.http().clearRequests();
    m_session.setAccesstoken(QStringLiteral("tok-secret"));
    // totalDeadline() leaves its 300 ms deadline in place and relies on this line. A failed check
    // returns from the slot at once, so a reset here also works after a failure.
    NQAPIClient::sharedInstance()->setResourceTimeout(NQAPIClient::kResourceTimeoutMs);
    // The error presenter shows its alerts through the process-wide alert presenter.
    PZSingleton::getInstance()->setAlertPresenter(nullptr);
}

// Runs after each row, also when a check failed and the slot returned early, so a test may switch
// environments without switching back.
void TestApi::cleanup()
{
    useStandin();
}

// The base is stored before the switch, because switching to Custom with nothing stored takes over
// the base in use, as makingTheDescriptionForgetsCustomBase() shows.
void TestApi::useStandin()
{
    UserDefaults::standard().setValue(QStringLiteral("VLMMainServer"), m_standin.baseUrl());
    NQServerFactory::sharedInstance()->serviceWithType(0)->setEnvironmentType(NQBaseServers::Custom);
}

// Starts a call with no alert and returns before any reply is in, so the caller has to wait until
// calls is 1 before it reads reply or error. The engine is dropped here; tests that need its
// request ID or want to cancel it call NQBaseDataEngine themselves.
std::shared_ptr<Outcome> TestApi::call(const QString &path, const QVariantMap &params, unsigned type, QObject *owner)
{
    auto outcome = std::make_shared<Outcome>();
    // The type is a plain number cast to the enum, which lets a test ask for a type that does not
    // exist, such as the 7 in callThatCannotBeBuiltStillCompletes().
    NQBaseDataEngine::callAPIWithServiceType(owner, NQServiceType::Main, path, params,
                                             NQAPIBaseRequestDataModel::RequestType(type), NQAlertType::None, {},
                                             recorder(outcome));
    return outcome;
}

// Being the first slot, it runs before any cleanup() has called useStandin(). The Custom
// environment and its base can therefore only come from the settings written in initTestCase(),
// which a later place in the class would no longer prove.
void TestApi::environmentFromSettings()
{
    NQBaseServers *server = NQServerFactory::sharedInstance()->serviceWithType(0);
    QVERIFY(server);
    QCOMPARE(server->environmentType(), unsigned(NQBaseServers::Custom));
    QCOMPARE(server->apiBaseUrl(), m_standin.baseUrl());
    // Service type 0 is known to the factory; for type 1 it returns null, so callers have to check
    // the pointer.
    QVERIFY(!NQServerFactory::sharedInstance()->serviceWithType(1));
}

// Environments 0 to 3 share the sandbox host, 4 is production and 5 takes the stored custom base.
// An empty expected text means that the environment has no usable base URL.
void TestApi::environments_data()
{
    QTest::addColumn<unsigned>("environment");
    QTest::addColumn<QString>("customBase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("develop") << 0u << QString() << kSandbox;
    QTest::newRow("test") << 1u << QString() << kSandbox;
    QTest::newRow("prerelease") << 2u << QString() << kSandbox;
    QTest::newRow("hotfix") << 3u << QString() << kSandbox;
    QTest::newRow("release") << 4u << QString() << kProduction;
    QTest::newRow("custom https") << 5u << QStringLiteral("https://other.example.test:8443")
                                  << QStringLiteral("https://other.example.test:8443");
    QTest::newRow("custom loopback http")
        << 5u << QStringLiteral("http://127.0.0.1:9") << QStringLiteral("http://127.0.0.1:9");
    // Compare the row above: plain http is accepted as a custom base for a loopback address but
    // not for another host.
    QTest::newRow("custom plain http refused") << 5u << QStringLiteral("http://other.example.test") << QString();
    QTest::newRow("unknown") << 9u << QString() << QString();
}

// Starting from Release gives each row a known base. A refused custom URL must then give an empty
// base; if the old one simply stayed, the row would see the production host and fail.
void TestApi::environments()
{
    QFETCH(unsigned, environment);
    QFETCH(QString, customBase);
    QFETCH(QString, expected);
    NQBaseServers *server = NQServerFactory::sharedInstance()->serviceWithType(0);
    server->setEnvironmentType(NQBaseServers::Release);
    if (!customBase.isEmpty())
        UserDefaults::standard().setValue(QStringLiteral("VLMMainServer"), customBase);
    server->setEnvironmentType(environment);
    QCOMPARE(server->apiBaseUrl(), expected);

    NQAPIBaseRequestDataModel model;
    model.apiMethodPath = QStringLiteral("/api/v1/userview");
    const auto built = NQAPIURLRequestGenerator::sharedInstance()->generateWithRequestDataModel(model);
    // Without a base URL no request is built at all: the "refused" and "unknown" rows expect an
    // empty optional, the others the base followed by the path.
    QCOMPARE(built.has_value(), !expected.isEmpty());
    if (built)
        QCOMPARE(built->request.url().toString(), expected + QStringLiteral("/api/v1/userview"));
}

void TestApi::makingTheDescriptionForgetsCustomBase()
{
    UserDefaults::standard().setValue(QStringLiteral("VLMMainServer"), QStringLiteral("https://x.example.test"));
    VLMMainServer server;
    QVERIFY(!UserDefaults::standard().contains(QStringLiteral("VLMMainServer")));
    QCOMPARE(server.environmentType(), unsigned(NQBaseServers::Release));
    // Switching to custom with nothing stored starts from the base in use.
    server.setEnvironmentType(NQBaseServers::Custom);
    // The new object was in Release, so the base in use that Custom takes over is the production
    // host.
    QCOMPARE(server.apiBaseUrl(), kProduction);
}

void TestApi::joining()
{
    QCOMPARE(NQAPIURLRequestGenerator::URLStringWithServiceUrl(kProduction, QStringLiteral("/api/v1/userview")),
             kProduction + QStringLiteral("/api/v1/userview"));
    // An empty path leaves the base as it is, with no slash added, while an empty base gives an
    // empty result whatever the path, so a bare path is never taken for a URL.
    QCOMPARE(NQAPIURLRequestGenerator::URLStringWithServiceUrl(kProduction, QString()), kProduction);
    QCOMPARE(NQAPIURLRequestGenerator::URLStringWithServiceUrl(QString(), QStringLiteral("/a")), QString());

    // A full URL is sent unchanged whatever the environment.
    const QString full = kWebSite + QStringLiteral("/api/v1/app/org.example");
    // These three stand for sandbox, production and custom, one for each kind of base in
    // environments_data(). With needBaseURL off, none of them may change the URL.
    for (unsigned environment : {0u, 4u, 5u}) {
        NQServerFactory::sharedInstance()->serviceWithType(0)->setEnvironmentType(environment);
        NQAPIBaseRequestDataModel model;
        model.apiMethodPath = full;
        model.needBaseURL = false;
        model.requestType = NQAPIBaseRequestDataModel::FormPost;
        const auto built = NQAPIURLRequestGenerator::sharedInstance()->generateWithRequestDataModel(model);
        QVERIFY(built);
        QCOMPARE(built->request.url().toString(), full);
        // Qt counts this time-out in milliseconds and restarts it whenever data moves, so it
        // limits silence, not the total time. totalDeadline() depends on it being longer than its
        // 10000 ms delay.
        QCOMPARE(built->request.transferTimeout(), 20000);
    }
}

// "common" covers the platform and version parameters, "token" the access token. The web site gets
// the first without the second; a URL that matches neither a configured host nor loopback gets
// neither.
void TestApi::parametersByHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("common");
    QTest::addColumn<bool>("token");
    QTest::newRow("production https") << kProduction + QStringLiteral("/api/v1/refreshtoken") << true << true;
    QTest::newRow("sandbox https") << kSandbox + QStringLiteral("/api/v1/userview") << true << true;
    QTest::newRow("web site https") << kWebSite + QStringLiteral("/api/v1/app/x") << true << false;
    // Scheme and port count as well as the host name: the production host loses all parameters
    // when asked over http, and in the next row when asked on port 444 instead of the default 443.
    QTest::newRow("production over http") << QStringLiteral("http://api.example.test/api/v1/x") << false << false;
    QTest::newRow("production, other port") << QStringLiteral("https://api.example.test:444/x") << false << false;
    // This host starts with the full production host name, so a comparison by prefix would accept
    // it; only comparing the whole host tells them apart.
    QTest::newRow("look-alike host") << QStringLiteral("https://api.example.test.evil.test/x") << false << false;
    QTest::newRow("foreign host") << QStringLiteral("https://evil.test/x") << false << false;
    QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:1/x") << true << true;
}

void TestApi::parametersByHost()
{
    QFETCH(QString, url);
    QFETCH(bool, common);
    QFETCH(bool, token);
    const QVariantMap params =
        NQAPIURLRequestGenerator::commonParamsForUrl(QUrl(url), NQServerFactory::sharedInstance()->serviceWithType(0));
    QCOMPARE(params.contains(QStringLiteral("platform")), common);
    QCOMPARE(params.contains(QStringLiteral("appversion")), common);
    // A missing key reads as an empty string here, so the rows without a token expect an empty
    // text. The token itself is the one init() gave to the session registered with the client.
    QCOMPARE(params.value(QStringLiteral("accesstoken")).toString(), token ? QStringLiteral("tok-secret") : QString());
}

// The echo path answers with the parameters it received under data.params, so the checks see what
// really went over the wire and not what the client meant to send.
void TestApi::ownParametersWinAndStoreLookupGetsNone()
{
    // Over the wire: common parameters arrive, the call's own "platform" wins.
    auto outcome = call(QStringLiteral("/test/echo"), {{QStringLiteral("platform"), QStringLiteral("web")}});
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    QJsonObject sent = outcome->reply[QStringLiteral("data")][QStringLiteral("params")].toObject();
    QCOMPARE(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("web"));
    QCOMPARE(sent.value(QStringLiteral("appversion")).toString(), QStringLiteral("2.3.0"));
    // Two forms are accepted, a value ending in _US or exactly zh_CN, so the test does not depend
    // on one particular language.
    QVERIFY(sent.value(QStringLiteral("language")).toString().endsWith(QLatin1String("_US"))
            || sent.value(QStringLiteral("language")).toString() == QLatin1String("zh_CN"));
    QCOMPARE(sent.value(QStringLiteral("accesstoken")).toString(), QStringLiteral("tok-secret"));

    // No token held: none sent, the call still goes.
    m_session.setAccesstoken(QString());
    outcome = call(QStringLiteral("/test/echo"));
    WAIT_COMPARE(outcome->calls, 1);
    sent = outcome->reply[QStringLiteral("data")][QStringLiteral("params")].toObject();
    QVERIFY(!sent.contains(QStringLiteral("accesstoken")));
    QVERIFY(sent.contains(QStringLiteral("platform")));

    // The store lookup (matched by its exact URL) gets nothing but its own parameters.
    m_session.setAccesstoken(QStringLiteral("tok-secret"));
    // The lookup address already carries id=1 in its query. That must come back as the only key: a
    // common parameter or the token added to it would show up in keys().
    const QString lookup = m_standin.baseUrl() + QStringLiteral("/test/echo?id=1");
    AppSettings::setValue(AppSettings::kStoreLookupUrl, lookup);
    outcome = call(lookup, {}, NQAPIBaseRequestDataModel::Get);
    WAIT_COMPARE(outcome->calls, 1);
    sent = outcome->reply[QStringLiteral("data")][QStringLiteral("params")].toObject();
    QCOMPARE(sent.keys(), QStringList{QStringLiteral("id")});
    // init() does not touch this setting, so it is cleared here; otherwise the exact-URL rule
    // would still apply to this address in later tests.
    AppSettings::setValue(AppSettings::kStoreLookupUrl, QString());
}

void TestApi::formEncodingSurvives_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::newRow("GET") << unsigned(NQAPIBaseRequestDataModel::Get);
    QTest::newRow("form POST") << unsigned(NQAPIBaseRequestDataModel::FormPost);
    QTest::newRow("multipart") << unsigned(NQAPIBaseRequestDataModel::MultipartPost);
}

void TestApi::formEncodingSurvives()
{
    QFETCH(unsigned, type);
    // Each character is there for a reason: in a form, a bare + would be read as a space, & would
    // begin another parameter, and the literal %25 would shrink to % if it were sent unescaped or
    // decoded twice. The second entry puts non-ASCII text in the name as well as the value.
    const QVariantMap params{{QStringLiteral("password"), QStringLiteral("a+b&c=d %25")},
                             {QStringLiteral("名字"), QStringLiteral("张三 + 李四")},
                             {QStringLiteral("count"), 12}};
    auto outcome = call(QStringLiteral("/test/echo"), params, type);
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    const QJsonObject data = outcome->reply[QStringLiteral("data")].toObject();
    QCOMPARE(data[QStringLiteral("method")].toString(), type == 0 ? QStringLiteral("GET") : QStringLiteral("POST"));
    const QJsonObject sent = data[QStringLiteral("params")].toObject();
    QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("a+b&c=d %25"));
    QCOMPARE(sent.value(QStringLiteral("名字")).toString(), QStringLiteral("张三 + 李四"));
    // Parameters travel as text, so the number 12 comes back as the string "12".
    QCOMPARE(sent.value(QStringLiteral("count")).toString(), QStringLiteral("12"));
    // For both kinds of POST the parameters belong in the body. An empty query shows that they
    // were not also put into the URL.
    if (type != 0)
        QVERIFY(data[QStringLiteral("query")].toString().isEmpty());
}

// Only builds the request and sends nothing: the log lines under test are written while the
// generator works. GET is used because it puts the parameters into the URL, where logging the URL
// in full would reveal them.
void TestApi::requestLogMasksSecrets()
{
    g_log.clear();
    const auto previous = qInstallMessageHandler(captureLog);
    NQAPIBaseRequestDataModel model;
    model.apiMethodPath = QStringLiteral("/api/v1/currency/login");
    model.requestType = NQAPIBaseRequestDataModel::Get;
    model.parameters = {{QStringLiteral("password"), QStringLiteral("pw-secret")},
                        {QStringLiteral("user_refresh_token"), QStringLiteral("rt-secret")},
                        {QStringLiteral("live_password"), QStringLiteral("lp-secret")},
                        {QStringLiteral("target"), QStringLiteral("someone")},
                        {QStringLiteral("content"), QStringLiteral("长").repeated(100000)}};
    const auto built = NQAPIURLRequestGenerator::sharedInstance()->generateWithRequestDataModel(model);
    // The old handler goes back before the first check. A failing QVERIFY returns from the
    // function at once and would otherwise leave captureLog installed, swallowing the test's own
    // output.
    qInstallMessageHandler(previous);
    QVERIFY(built);
    // The GET request itself carries them in its query ...
    QVERIFY(built->request.url().query().contains(QLatin1String("pw-secret")));
    // ... but the log shows none of them, and no query.
    const QString log = g_log.join(QLatin1Char('\n'));
    // These three show that something was logged at all: the URL, an ordinary value in clear and
    // the mask. Without them an empty log would pass the checks that follow.
    QVERIFY(log.contains(QLatin1String("url:")));
    QVERIFY(log.contains(QLatin1String("someone")));
    QVERIFY(log.contains(QLatin1String("******")));
    // The token is in the list although the model does not set it, since the generator adds it
    // from the session. The question mark stands for the query: if any logged URL kept its query,
    // this character would be there.
    for (const char *secret : {"pw-secret", "rt-secret", "lp-secret", "tok-secret", "?"})
        QVERIFY2(!log.contains(QLatin1String(secret)), secret);
    // A long text (a member's comment) is logged cut, with its length.
    QVERIFY(log.size() < 2000);
    // The length is counted in characters, not bytes: the repeated character takes three bytes in
    // UTF-8, so a byte count would read 300000.
    QVERIFY(log.contains(QLatin1String("(100000 characters)")));
}

// A kind of -1 means no fault, so the echo answers normally. "code" is the error code the caller
// should see, and replyKept tells whether the parsed JSON is still handed over beside the error:
// it is whenever the body was a JSON object.
void TestApi::replyHandling_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("faultCode");
    QTest::addColumn<QString>("faultMessage");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code"); // 0: success
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("replyKept");

    // The general text for a network error, expected wherever the server gave no usable message.
    const QString net = QStringLiteral("网络错误");
    QTest::newRow("200 number") << -1 << 0 << QString() << QByteArray() << 0 << QString() << true;
    // Only 200 counts as success. Any other code, here 208, makes the call fail although HTTP went
    // well, with the server's own message as the description.
    QTest::newRow("208 with message") << int(standin::Fault::ApiError) << 208 << QStringLiteral("请先报名")
                                      << QByteArray() << 208 << QStringLiteral("请先报名") << true;
    QTest::newRow("500 without message") << int(standin::Fault::ApiError) << 500 << QString() << QByteArray() << 500
                                         << net << true;
    QTest::newRow("empty body") << int(standin::Fault::RawBody) << 0 << QString() << QByteArray() << -800 << net
                                << false;
    // Valid JSON, but not an object, so it is treated like a body that cannot be parsed: code -800
    // and no reply.
    QTest::newRow("top-level list") << int(standin::Fault::RawBody) << 0 << QString() << QByteArray("[1,2]") << -800
                                    << net << false;
    QTest::newRow("not JSON") << int(standin::Fault::RawBody) << 0 << QString() << QByteArray("<html>oops</html>")
                              << -800 << net << false;
    // The code comes from the body, but its message does not: with an HTTP error status the
    // general text is shown instead of "gone".
    QTest::newRow("HTTP 404 with JSON") << int(standin::Fault::HttpStatus) << 404 << QString()
                                        << QByteArray(R"({"code":404,"error_msg":"gone"})") << 404 << net << true;
    // Transport errors are reported as the negated QNetworkReply error number, so they cannot be
    // mistaken for the positive codes a server sends. RemoteHostClosedError is 2 and gives -2.
    QTest::newRow("connection dropped") << int(standin::Fault::Drop) << 0 << QString() << QByteArray()
                                        << -int(QNetworkReply::RemoteHostClosedError) << net << false;
    // Codes are exact integers: nothing is cut down to 200.
    QTest::newRow("code beyond int") << int(standin::Fault::RawBody) << 0 << QString()
                                     << QByteArray(R"({"code":4294967496})") << kNoCode << net << true;
    // Cutting off the fraction would turn 200.9 into a success. The row above guards the same rule
    // for size: 4294967496 is 2^32 + 200, which reads as 200 when only the low 32 bits are kept.
    QTest::newRow("fractional code") << int(standin::Fault::RawBody) << 0 << QString()
                                     << QByteArray(R"({"code":200.9})") << kNoCode << net << true;
    QTest::newRow("fractional code text") << int(standin::Fault::RawBody) << 0 << QString()
                                          << QByteArray(R"({"code":"200.9"})") << kNoCode << net << true;
    // 1e19 is above the largest signed 64-bit value, about 9.22e18, so it has to be rejected
    // before any conversion to an integer.
    QTest::newRow("code beyond 64 bits") << int(standin::Fault::RawBody) << 0 << QString()
                                         << QByteArray(R"({"code":1e19})") << kNoCode << net << true;
    // A number written with a decimal point is still an exact integer when the fraction is zero,
    // so this one succeeds.
    QTest::newRow("integral double 200") << int(standin::Fault::RawBody) << 0 << QString()
                                         << QByteArray(R"({"code":200.0})") << 0 << QString() << true;
    // Server texts are shown trimmed and cut; a message that is no text is no message.
    QTest::newRow("message trimmed") << int(standin::Fault::ApiError) << 500 << QStringLiteral("  请先报名\n ")
                                     << QByteArray() << 500 << QStringLiteral("请先报名") << true;
    QTest::newRow("message not text") << int(standin::Fault::RawBody) << 0 << QString()
                                      << QByteArray(R"({"code":500,"error_msg":{"a":1}})") << 500 << net << true;
    // The 100000 characters are cut to 299 plus one ellipsis character, 300 in all.
    const QByteArray longText(100000, 'x');
    QTest::newRow("message cut") << int(standin::Fault::RawBody) << 0 << QString()
                                 << QByteArray(R"({"code":500,"error_msg":")") + longText + "\"}" << 500
                                 << QString(299, QLatin1Char('x')) + QChar(0x2026) << true;
}

void TestApi::replyHandling()
{
    QFETCH(int, kind);
    QFETCH(int, faultCode);
    QFETCH(QString, faultMessage);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(bool, replyKept);
    if (kind >= 0) {
        standin::Fault fault;
        fault.kind = standin::Fault::Kind(kind);
        fault.code = faultCode;
        fault.message = faultMessage;
        fault.body = body;
        fault.count = 5; // Qt resends once on a reused connection that drops
        m_standin.http().addFault(QStringLiteral("/test/echo"), fault);
    }
    auto outcome = call(QStringLiteral("/test/echo"));
    WAIT_COMPARE(outcome->calls, 1);
    // Waits a little longer after the first callback, so that a second one for the same call would
    // be counted and caught by the next check.
    TestSupport::quietWindow(50);
    QCOMPARE(outcome->calls, 1);
    if (code == 0) {
        QVERIFY(!outcome->error);
        QVERIFY(!outcome->reply.isEmpty());
        return;
    }
    QVERIFY(outcome->error);
    // The table cannot say 0 for "fails with code 0", because 0 already means success there;
    // kNoCode stands in for it and is turned back into 0 here.
    QCOMPARE(outcome->error->code, code == kNoCode ? 0 : code);
    QCOMPARE(outcome->error->description, description);
    QCOMPARE(!outcome->reply.isEmpty(), replyKept);
    QVERIFY(!outcome->error->URL.contains(QLatin1String("tok-secret")));
}

// The comparison ignores case and anything after the semicolon, such as the charset. Plain text
// and HTML are refused even though the body would parse.
void TestApi::contentTypeDecides_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("ok");
    QTest::newRow("json with charset") << QByteArray("application/json; charset=utf-8") << true;
    QTest::newRow("upper case") << QByteArray("Application/JSON") << true;
    QTest::newRow("text/javascript (store lookup)") << QByteArray("text/javascript; charset=utf-8") << true;
    QTest::newRow("html") << QByteArray("text/html") << false;
    QTest::newRow("plain text") << QByteArray("text/plain; charset=utf-8") << false;
}

void TestApi::contentTypeDecides()
{
    // The same parseable body, with the code as text; only the content type differs.
    QFETCH(QByteArray, contentType);
    QFETCH(bool, ok);
    // The server keeps this handler after the test has returned, so the content type is captured
    // by value. Each row registers the route again with its own type.
    m_standin.http().route(QStringLiteral("/test/typed"), [contentType](const standin::Request &) {
        return standin::Reply::raw(200, R"({"code":"200","error_msg":"ignored","data":{}})", contentType);
    });
    auto outcome = call(QStringLiteral("/test/typed"));
    WAIT_COMPARE(outcome->calls, 1);
    if (ok) {
        QVERIFY(!outcome->error);
        // Code "200" as text counts as success, and on success the message stays in the reply
        // without becoming an error.
        QCOMPARE(outcome->reply[QStringLiteral("error_msg")].toString(), QStringLiteral("ignored"));
        return;
    }
    QVERIFY(outcome->error);
    QCOMPARE(outcome->error->code, -800);
    QCOMPARE(outcome->error->description, QStringLiteral("网络错误"));
    QVERIFY(outcome->reply.isEmpty());
}

void TestApi::totalDeadline()
{
    // The answer comes long after the deadline but well before the transfer's idle time-out (and the stand-in's
    // delay runs on the same event loop as the deadline, after it): only the deadline can end the call.
    NQAPIClient::sharedInstance()->setResourceTimeout(300);
    // Three times matter here: the deadline at 300 ms, the answer at 10000 ms and the idle
    // time-out at 20000 ms. Ending at the first gives TimeoutError, which is 4, so the code is -4.
    m_standin.http().addFault(QStringLiteral("/test/echo"), standin::Fault{standin::Fault::Delay, 0, {}, {}, 10000});
    auto outcome = call(QStringLiteral("/test/echo"));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(outcome->error);
    QCOMPARE(outcome->error->code, -int(QNetworkReply::TimeoutError));
    QCOMPARE(outcome->error->description, QStringLiteral("网络错误"));

    // An upload has no total deadline: it is still running when an ordinary call would have ended.
    m_standin.http().addFault(QStringLiteral("/test/echo"), standin::Fault{standin::Fault::Delay, 0, {}, {}, 800});
    auto upload = std::make_shared<Outcome>();
    NQBaseDataEngine::uploadAPIWithServiceType(nullptr, NQServiceType::Main, QStringLiteral("/test/echo"), {},
                                               QString(), {}, {}, {}, NQAPIBaseRequestDataModel::MultipartPost,
                                               NQAlertType::None, {}, {}, recorder(upload));
    WAIT_COMPARE(upload->calls, 1);
    QVERIFY(!upload->error);
}

// 307 and 308 make the client repeat the POST with its body, so following one to another host
// would hand over the whole form. The last row shows that redirects as such still work when the
// origin stays the same.
void TestApi::redirectsStayOnTheAskedHost_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sameOrigin");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("307 elsewhere") << 307 << false << false;
    QTest::newRow("308 elsewhere") << 308 << false << false;
    QTest::newRow("302 elsewhere") << 302 << false << false;
    QTest::newRow("307 on the same host") << 307 << true << true;
}

void TestApi::redirectsStayOnTheAskedHost()
{
    QFETCH(int, status);
    QFETCH(bool, sameOrigin);
    QFETCH(bool, succeeds);
    // Another origin: the same loopback address on another port.
    standin::HttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    // The other server would answer with success. A redirect that was followed would therefore
    // make the call succeed and fail the check, instead of hiding behind some other error.
    elsewhere.route(QStringLiteral("/test/echo"), [](const standin::Request &) {
        return standin::Reply::json({{QStringLiteral("code"), 200}});
    });
    const QString target = (sameOrigin ? m_standin.baseUrl() : elsewhere.baseUrl()) + QStringLiteral("/test/echo");
    // The target is itself a URL inside a query, so it is percent-encoded. It is filled in last,
    // which keeps arg() from taking its own sequences, such as %2F, for a place marker.
    auto outcome = call(QStringLiteral("/test/redirect?status=%1&to=%2")
                            .arg(status)
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(target))),
                        {{QStringLiteral("password"), QStringLiteral("pw-secret")}});
    WAIT_COMPARE(outcome->calls, 1);
    QCOMPARE(!outcome->error, succeeds);
    // Neither the token nor the password reached the other host.
    QVERIFY(elsewhere.requests().isEmpty());
    // The redirected request must still carry the form. value(0) gives a default request when the
    // list is empty, so a missing request fails the comparison instead of reading past the end.
    if (sameOrigin)
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/test/echo")).value(0).param(QStringLiteral("password")),
                 QStringLiteral("pw-secret"));
}

void TestApi::fixedUrlsNeedHttpsOrLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("sent");
    QTest::newRow("plain http to a product host")
        << QStringLiteral("http://api.example.test/api/v1/refreshtoken") << false;
    QTest::newRow("plain http to a private address") << QStringLiteral("http://10.0.0.1/api/v1/refreshtoken") << false;
    QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/x") << false;
    QTest::newRow("loopback") << QString() << true;
}

void TestApi::fixedUrlsNeedHttpsOrLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, sent);
    if (url.isEmpty())
        url = m_standin.baseUrl() + QStringLiteral("/test/echo");
    auto outcome = call(url, {{QStringLiteral("user_refresh_token"), QStringLiteral("rt-secret")}});
    WAIT_COMPARE(outcome->calls, 1);
    // A refused URL still completes the call, with the same code -800 as a request that cannot be
    // built.
    QCOMPARE(!outcome->error, sent);
    if (!sent)
        QCOMPARE(outcome->error->code, -800);
}

void TestApi::replyBodyLimit()
{
    NQAPIClient::sharedInstance()->setMaxReplyBytes(4096);
    standin::Fault big;
    big.kind = standin::Fault::RawBody;
    // Valid JSON with code 200 and a length of 8213 bytes, about twice the limit. The size is the
    // only thing wrong with it, so the error can only come from the limit.
    big.body = R"({"code":200,"pad":")" + QByteArray(8192, 'x') + "\"}";
    m_standin.http().addFault(QStringLiteral("/test/echo"), big);
    auto tooLong = call(QStringLiteral("/test/echo"));
    WAIT_COMPARE(tooLong->calls, 1);
    QVERIFY(tooLong->error);
    QCOMPARE(tooLong->error->description, QStringLiteral("网络错误"));
    QVERIFY(tooLong->reply.isEmpty());
    // A body within the limit is read as usual.
    auto fits = call(QStringLiteral("/test/echo"));
    WAIT_COMPARE(fits->calls, 1);
    QVERIFY(!fits->error);
    NQAPIClient::sharedInstance()->setMaxReplyBytes(NQAPIClient::kMaxReplyBytes);
}

void TestApi::ownerDestroyedCancelsEveryCall()
{
    // Neither call is ever answered; the short deadline would call back within the wait unless cancelled. The
    // calls need not have reached the server: on a loaded machine the deadline may pass before they are sent, and
    // a cancelled call stays silent either way.
    NQAPIClient::sharedInstance()->setResourceTimeout(300);
    // The last value is the number of requests the fault applies to: one stall for each of the two
    // calls below.
    m_standin.http().addFault(QStringLiteral("/test/echo"), standin::Fault{standin::Fault::Stall, 0, {}, {}, 0, 2});
    auto *owner = new QObject;
    auto first = call(QStringLiteral("/test/echo"), {}, 1, owner);
    auto second = call(QStringLiteral("/test/echo"), {}, 1, owner);
    // Both calls are registered with their owner as soon as they are started, before any event has
    // been processed, so deleting the owner right away still finds them.
    QCOMPARE(NQNetworkingAutoCancelRequests::forObject(owner)->count(), std::size_t(2));
    delete owner;
    TestSupport::quietWindow(600); // twice the deadline
    QCOMPARE(first->calls, 0);
    QCOMPARE(second->calls, 0);
    // The second half uses delayed answers and must not run under the short deadline.
    NQAPIClient::sharedInstance()->setResourceTimeout(NQAPIClient::kResourceTimeoutMs);
    m_standin.http().clearFaults(); // the stalls of calls cancelled before they were sent

    // An engine cancelled by hand is silent too; a completed call leaves the owner's registry.
    QObject screen;
    auto outcome = std::make_shared<Outcome>();
    m_standin.http().addFault(QStringLiteral("/test/echo"), standin::Fault{standin::Fault::Delay, 0, {}, {}, 100});
    auto engine = NQBaseDataEngine::callAPIWithServiceType(&screen, NQServiceType::Main, QStringLiteral("/test/echo"),
                                                           {}, NQAPIBaseRequestDataModel::FormPost, NQAlertType::None,
                                                           {}, recorder(outcome));
    // The call counts as running as soon as it has been started, so cancelRequest() below really
    // has something to stop.
    QVERIFY(NQAPIClient::sharedInstance()->isRunning(engine->requestID()));
    engine->cancelRequest();
    TestSupport::quietWindow(250); // the delayed answer would have arrived
    QCOMPARE(outcome->calls, 0);
    auto done = call(QStringLiteral("/test/echo"), {}, 1, &screen);
    WAIT_COMPARE(done->calls, 1);
    // The engine cancelled by hand is taken out explicitly. A count of 0 then proves that the
    // completed call had left the registry on its own.
    NQNetworkingAutoCancelRequests::forObject(&screen)->removeEngineWithRequestID(engine->requestID());
    QCOMPARE(NQNetworkingAutoCancelRequests::forObject(&screen)->count(), std::size_t(0));
}

void TestApi::cancelledCallsGiveBackTheirConnections()
{
    // The client keeps at most six connections to a host. Each call here reaches the server, which never answers,
    // and is cancelled there: the cancel has to end the wait of its connection, or from the seventh on no call
    // leaves the client any more.
    const QString path = QStringLiteral("/test/echo");
    // Two more than the six connections. If cancelled calls kept theirs, the first six would use
    // them all and the wait for the seventh request in the loop below would time out.
    constexpr int kHeld = 8;
    m_standin.http().addFault(path, standin::Fault{standin::Fault::Stall, 0, {}, {}, 0, kHeld});
    for (int i = 0; i < kHeld; ++i) {
        auto engine = NQBaseDataEngine::callAPIWithServiceType(nullptr, NQServiceType::Main, path, {},
                                                               NQAPIBaseRequestDataModel::FormPost, NQAlertType::None,
                                                               {}, [](const QJsonObject &, const auto &) {});
        // Cancelling only after the request has arrived makes sure that the call really holds a
        // connection; one cancelled earlier might never have taken any.
        WAIT_COMPARE(m_standin.http().requestsFor(path).size(), i + 1);
        engine->cancelRequest();
    }
    // The eight stalls are used up by now, so this call gets a normal answer if a connection is
    // free for it.
    auto after = call(path);
    WAIT_COMPARE(after->calls, 1);
    QVERIFY(!after->error);
}

void TestApi::callThatCannotBeBuiltStillCompletes()
{
    // 7 is not a request type the generator can build. The call must still report back exactly
    // like a failed one, or a caller waiting for its completion would wait for ever.
    auto outcome = call(QStringLiteral("/test/echo"), {}, 7);
    QCOMPARE(outcome->calls, 0); // never synchronously, so the caller has its engine first
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(outcome->error);
    QCOMPARE(outcome->error->code, -800);
    QCOMPARE(outcome->error->description, QStringLiteral("网络错误"));
    QVERIFY(m_standin.http().requestsFor(QStringLiteral("/test/echo")).isEmpty());
}

void TestApi::multipartUpload()
{
    // The directory and the file in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("file body 内容");
    // Closing writes out what QFile still holds in its buffer, before the upload opens the file by
    // its path.
    file.close();

    // The first three members are what the caller passes, the last three what the server should
    // see. In the first case all three are left empty, and the defaults data, data.zip and
    // application/zip take their place.
    struct Case {
        QString dataName, fileName, mimeType;
        QString expectName, expectFileName, expectType;
    };
    const Case cases[] = {
        {{}, {}, {}, QStringLiteral("data"), QStringLiteral("data.zip"), QStringLiteral("application/zip")},
        {QStringLiteral("file"), QStringLiteral("log.txt"), QStringLiteral("text/plain"), QStringLiteral("file"),
         QStringLiteral("log.txt"), QStringLiteral("text/plain")},
    };
    for (const Case &c : cases) {
        auto outcome = std::make_shared<Outcome>();
        // Progress arrives in several calls, so the highest value is kept; a later report with a
        // smaller number cannot undo it. The check below only asks that some progress was
        // reported.
        qint64 uploaded = 0;
        NQBaseDataEngine::uploadAPIWithServiceType(
            nullptr, NQServiceType::Main, QStringLiteral("/test/echo"),
            {{QStringLiteral("live_id"), QStringLiteral("501")}}, path, c.dataName, c.fileName, c.mimeType,
            NQAPIBaseRequestDataModel::MultipartPost, NQAlertType::Alert,
            [&uploaded](qint64 done, qint64) { uploaded = qMax(uploaded, done); }, {}, recorder(outcome));
        WAIT_COMPARE(outcome->calls, 1);
        QVERIFY(!outcome->error);
        const QJsonObject data = outcome->reply[QStringLiteral("data")].toObject();
        QCOMPARE(data[QStringLiteral("params")][QStringLiteral("live_id")].toString(), QStringLiteral("501"));
        // Uploads get the common parameters and the token in the same way as ordinary calls.
        QCOMPARE(data[QStringLiteral("params")][QStringLiteral("accesstoken")].toString(),
                 QStringLiteral("tok-secret"));
        const QJsonArray files = data[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0][QStringLiteral("name")].toString(), c.expectName);
        QCOMPARE(files[0][QStringLiteral("fileName")].toString(), c.expectFileName);
        QCOMPARE(files[0][QStringLiteral("contentType")].toString(), c.expectType);
        QCOMPARE(files[0][QStringLiteral("content")].toString(), QStringLiteral("file body 内容"));
        QVERIFY(uploaded > 0);
    }

    // Without a file path: the form fields only.
    auto outcome = std::make_shared<Outcome>();
    // An empty path is a valid upload without a file part, in contrast to a path that cannot be
    // opened, which fails the call in the next test.
    NQBaseDataEngine::uploadAPIWithServiceType(
        nullptr, NQServiceType::Main, QStringLiteral("/test/echo"), {{QStringLiteral("a"), QStringLiteral("1")}},
        QString(), {}, {}, {}, NQAPIBaseRequestDataModel::MultipartPost, NQAlertType::None, {}, {}, recorder(outcome));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(!outcome->error);
    QCOMPARE(outcome->reply[QStringLiteral("data")][QStringLiteral("files")].toArray().size(), 0);
    QCOMPARE(outcome->reply[QStringLiteral("data")][QStringLiteral("params")][QStringLiteral("a")].toString(),
             QStringLiteral("1"));
}

// The file is opened before anything is sent: the call ends with -800 and the server sees no
// request, not even one with the form fields alone.
void TestApi::unreadableUploadFileFailsTheCall()
{
    auto outcome = std::make_shared<Outcome>();
    NQBaseDataEngine::uploadAPIWithServiceType(
        nullptr, NQServiceType::Main, QStringLiteral("/test/echo"), {}, QStringLiteral("/nonexistent/file.zip"), {}, {},
        {}, NQAPIBaseRequestDataModel::MultipartPost, NQAlertType::None, {}, {}, recorder(outcome));
    WAIT_COMPARE(outcome->calls, 1);
    QVERIFY(outcome->error);
    QCOMPARE(outcome->error->code, -800);
    QVERIFY(m_standin.http().requestsFor(QStringLiteral("/test/echo")).isEmpty());
}

// "shown" holds the text as the Recorder below writes it: title, colon and message for an alert,
// or "toast:" and the message. Types 2 and 3 expect the same alert, and neither a call without
// completion nor an upload may show anything, whatever its type.
void TestApi::alertTypes_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("alertType");
    QTest::addColumn<bool>("withCompletion");
    QTest::addColumn<bool>("transportError");
    QTest::addColumn<QString>("shown"); // empty: nothing shown

    QTest::newRow("type 0 shows nothing") << false << 0 << true << false << QString();
    QTest::newRow("type 1 toast, transport error") << false << 1 << true << true << QStringLiteral("toast:网络错误");
    QTest::newRow("type 2 alert with error_msg") << false << 2 << true << false << QStringLiteral("提示:直播不存在");
    QTest::newRow("type 3 alert with error_msg") << false << 3 << true << false << QStringLiteral("提示:直播不存在");
    QTest::newRow("no completion shows nothing") << false << 2 << false << false << QString();
    QTest::newRow("upload never shows") << true << 2 << true << false << QString();
}

void TestApi::alertTypes()
{
    QFETCH(bool, upload);
    QFETCH(int, alertType);
    QFETCH(bool, withCompletion);
    QFETCH(bool, transportError);
    QFETCH(QString, shown);

    // Headless: the presenter records what it is asked to show (the sheets themselves are tested with the UI).
    struct Recorder : AlertPresenter {
        QStringList presented;
        void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
        {
            presented.append(sheet.message + QLatin1Char(':') + sheet.informative);
            // Answers at once with 0, since nobody is there to choose a button. The callback may
            // be empty, and calling an empty std::function would throw.
            if (answered)
                answered(0);
        }
        void showErrorToast(const QString &text) override { presented.append(QStringLiteral("toast:") + text); }
    } alerts;
    // The error presenter shows its alerts through the process-wide alert presenter.
    PZSingleton::getInstance()->setAlertPresenter(&alerts);
    const QStringList &presented = alerts.presented;
    // A dropped connection leaves no server message, so its row expects the general text; the
    // other rows get code 404 with a message of the server's own.
    standin::Fault fault;
    fault.kind = transportError ? standin::Fault::Drop : standin::Fault::ApiError;
    fault.code = 404;
    fault.message = QStringLiteral("直播不存在");
    fault.count = 5;
    m_standin.http().addFault(QStringLiteral("/test/echo"), fault);

    auto outcome = std::make_shared<Outcome>();
    // An empty NQResponseBlock stands for a caller that does not want the result. The outcome then
    // stays untouched, which is why that row has to wait in another way below.
    NQResponseBlock complete = withCompletion ? recorder(outcome) : NQResponseBlock();
    const auto engine = upload ? NQBaseDataEngine::uploadAPIWithServiceType(
                            nullptr, NQServiceType::Main, QStringLiteral("/test/echo"), {}, QString(), {}, {}, {},
                            NQAPIBaseRequestDataModel::MultipartPost, NQAlertType(alertType), {}, {}, complete)
                               : NQBaseDataEngine::callAPIWithServiceType(
                                   nullptr, NQServiceType::Main, QStringLiteral("/test/echo"), {},
                                   NQAPIBaseRequestDataModel::FormPost, NQAlertType(alertType), {}, complete);
    const quint64 requestID = engine->requestID();
    // Seeing the request at the server first proves that the call was sent, so that "no longer
    // running" further down means finished.
    WAIT_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/test/echo")).isEmpty());
    if (withCompletion) {
        WAIT_COMPARE(outcome->calls, 1);
        QVERIFY(outcome->error);
    } else {
        WAIT_VERIFY(!NQAPIClient::sharedInstance()->isRunning(requestID)); // the reply has been handled
    }
    // Compares the whole list, so a second alert for the same error would fail the test just like
    // a missing one.
    QCOMPARE(presented, shown.isEmpty() ? QStringList() : QStringList{shown});
    // The recorder is a local object, so the process-wide presenter must not keep pointing at it
    // once this function returns.
    PZSingleton::getInstance()->setAlertPresenter(nullptr);
}

// Builds a main() with a QCoreApplication: an event loop for the sockets and timers, but no
// display needed. The moc file is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
