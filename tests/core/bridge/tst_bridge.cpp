// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The script bridge from the product's pages as the stand-in serves them, in Qt WebEngine (headless): every command
// from a real page with its effect and answer, the pages of other sites, the web sheets and the check-in form.
#include "LaunchRecorder.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "WebPageTesting.h"

#include "core/api/NQAPIClient.h"
#include "core/models/JsonModel.h"
#include "core/pages/VLMCheckInfoDataEngine.h"
#include "core/pages/VLMJSMessage.h"
#include "core/session/CatalogSheets.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/WebSite.h"
#include "core/web/VLMCheckInfoViewController.h"
#include "core/web/VLMCompanyViewController.h"
#include "core/web/VLMJSManager.h"
#include "core/web/VLMWebViewController.h"
#include "platform/PageValueStore.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

using TestSupport::evaluate;
using TestSupport::loadPage;

namespace {

struct RecordingSheets : CatalogSheets {
    QStringList companyLives;
    int myCreated = 0;
    QStringList createForms;
    std::function<void()> created;
    std::function<void(const QString &)> picked;

    void showCompanyLives(QWidget *, const QString &jsonStr) override { companyLives << jsonStr; }
    void showMyCreatedLives(QWidget *) override { ++myCreated; }
    void showCreateLiveForm(QWidget *, const QString &jsonStr, std::function<void()> done) override
    {
        createForms << jsonStr;
        created = std::move(done);
    }
    void showDatePicker(QWidget *, std::function<void(const QString &)> done) override { picked = std::move(done); }
};

QList<VLMWebViewController *> webSheets()
{
    QList<VLMWebViewController *> sheets;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *sheet = qobject_cast<VLMWebViewController *>(w); sheet && sheet->isVisible())
            sheets << sheet;
    return sheets;
}

bool bridgeReady(WebPageView &view)
{
    return QTest::qWaitFor(
        [&] {
            return evaluate(view, QStringLiteral("document.body && document.body.getAttribute('data-bridge')"))
                   == QStringLiteral("ready");
        },
        TestSupport::timeoutMs());
}

void click(WebPageView &view, const QString &id)
{
    evaluate(view, QStringLiteral("document.getElementById('%1').click()").arg(id));
}

QString result(WebPageView &view)
{
    return evaluate(view, QStringLiteral("document.getElementById('result').textContent")).toString();
}

} // namespace

class TestBridge : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    standin::Standin m_other;
    RecordingSheets m_sheets;
    TestSupport::RecordingAlerts m_alerts;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LaunchRecorder m_launches;
    QString m_token;

    void setCompanyUrl(const QString &url)
    {
        m_session.setUsermodel(JsonModel::fromJson<UserModel>(QJsonObject{
            {QStringLiteral("id"), 10001},
            {QStringLiteral("company"),
             QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("uas_company_id"), QStringLiteral("9001")}}}}));
    }

private slots:

    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        QVERIFY(m_other.start());
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"));
        m_token = m_session.getAccesstoken();
        NQAPIClient::sharedInstance()->setSession(&m_session);
        // The bridge's "暂未开放" goes through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        VLMJSManager *bridge = VLMJSManager::shareManager();
        bridge->setCatalogSheets(&m_sheets);
        bridge->setSession(&m_session);
        bridge->setWindows(&m_launches);
    }
    void init()
    {
        m_launches.byId.clear();
        m_launches.byEntry.clear();
    }

    void messageParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("callbackId");
        QTest::addColumn<QString>("parameters");
        QTest::newRow("lower prefix") << "jsbridge:getShareObject:12:k%3Ay" << true << "getshareobject" << 12 << "k:y";
        QTest::newRow("camel prefix, extra fields ignored") << "JsBridge:x:3:a:b" << true << "x" << 3 << "a";
        QTest::newRow("capitals are no bridge") << "JSBRIDGE:x:1:a" << false << "" << 0 << "";
        QTest::newRow("other text") << "hello" << false << "" << 0 << "";
        QTest::newRow("too few fields") << "jsbridge:x:1" << false << "" << 0 << "";
        QTest::newRow("leading digits of the id") << "jsbridge:x:42ab:" << true << "x" << 42 << "";
        QTest::newRow("no digits") << "jsbridge:x:-5:" << true << "x" << 0 << "";
        QTest::newRow("id too large") << "jsbridge:x:99999999999:" << true << "x" << 0 << "";
        QTest::newRow("json loses its braces")
            << "jsbridge:openactivityview:7:%7B%22model%22%3A%22live%22%2C%22id%22%3A123%7D" << true
            << "openactivityview" << 7 << "\"model\":\"live\",\"id\":123";
        QTest::newRow("a lone quote is dropped") << "jsbridge:x:1:%22" << false << "" << 0 << "";
    }
    void messageParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, bridge);
        const auto message = VLMJSMessage::parse(text);
        QCOMPARE(message.has_value(), bridge);
        if (!bridge)
            return;
        QFETCH(QString, command);
        QFETCH(int, callbackId);
        QFETCH(QString, parameters);
        QCOMPARE(message->lowerCommand(), command);
        QCOMPARE(message->callbackId, callbackId);
        QCOMPARE(message->parameters, parameters);
    }

    void mixedCaseActivityOpensTheLive()
    {
        const QString text =
            QStringLiteral("JsBridge:OpenActivityView:7:%7B%22model%22%3A%22live%22%2C%22id%22%3A123%7D");
        QCOMPARE(VLMJSMessage::parse(text)->parameters, QStringLiteral("\"model\":\"live\",\"id\":123"));
        LaunchRecorder &launches = m_launches;
        QWidget page;
        QVERIFY(!VLMJSManager::shareManager()->solveJSActivityWithControl(&page, nullptr, text));
        QCOMPARE(VLMJSManager::shareManager()->callbackId(), 7);
        QCOMPARE(launches.byId, QStringList{QStringLiteral("123|")});
        // "+" is a blank in a dictionary's values.
        QCOMPARE(VLMJSMessage::parse(QStringLiteral("jsbridge:s:1:%7B%22data%22%3A%22a+b%22%7D"))
                     ->dictionary()
                     ->value(QStringLiteral("data")),
                 QJsonValue(QStringLiteral("a b")));
        QVERIFY(VLMJSManager::shareManager()->solveJSActivityWithControl(&page, nullptr, QStringLiteral("hello")));
    }

    void ownSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        const QString site = QStringLiteral("https://velmora.com");
        QTest::newRow("the site") << site << "https://velmora.com/a" << true;
        QTest::newRow("a subdomain") << site << "https://www.velmora.com/a?x=1" << true;
        QTest::newRow("plain http") << site << "http://www.velmora.com/a" << false;
        QTest::newRow("suffix of another name") << site << "https://evilvelmora.com/" << false;
        QTest::newRow("site as a subdomain elsewhere") << site << "https://velmora.com.evil.com/" << false;
        QTest::newRow("site in the query") << site << "https://evil.com/?velmora.com" << false;
        QTest::newRow("site as user info") << site << "https://velmora.com@evil.com/" << false;
        QTest::newRow("another port") << site << "https://velmora.com:8443/" << false;
        QTest::newRow("loopback site, same port") << "http://127.0.0.1:8080"
                                                  << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("loopback site, other port") << "http://127.0.0.1:8080"
                                                   << "http://127.0.0.1:8081/x" << false;
        QTest::newRow("http site off loopback") << "http://velmora.com"
                                                << "http://velmora.com/" << false;
    }
    void ownSite()
    {
        QFETCH(QString, site);
        QFETCH(QString, url);
        QFETCH(bool, own);
        AppSettings::setValue(AppSettings::kWebSite, site);
        QCOMPARE(WebSite::isOwnSite(QUrl(url)), own);
        QCOMPARE(QUrlQuery(WebSite::pageAddress(QUrl(url), QStringLiteral("t+k")))
                     .hasQueryItem(QStringLiteral("accesstoken")),
                 own);
        AppSettings::setValue(AppSettings::kWebSite, m_standin.baseUrl());
    }

    void companyPageGetsTokenAndBridgeOnlyOnTheOwnSite()
    {
        setCompanyUrl(QStringLiteral("company/9001"));
        VLMCompanyViewController page(m_session, m_launches);
        QSignalSpy loaded(page.webView(), &WebPageView::loadFinished);
        page.loadCompanyUrl();
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QVERIFY(bridgeReady(*page.webView()));
        const standin::Request request = m_standin.http().requestsFor(QStringLiteral("/company/9001")).last();
        QCOMPARE(request.param(QStringLiteral("accesstoken")), m_token);
        QCOMPARE(request.param(QStringLiteral("platform")), QStringLiteral("osx"));
        QCOMPARE(evaluate(*page.webView(), QStringLiteral("document.getElementById('detail').textContent")).toString(),
                 QStringLiteral("已登录用户 10001"));

        // A company address on another site: no token, no bridge.
        setCompanyUrl(m_other.baseUrl() + QStringLiteral("/company/9001"));
        page.loadCompanyUrl();
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QVERIFY(!m_other.http().requestsFor(QStringLiteral("/company/9001")).last().has(QStringLiteral("accesstoken")));
        QCOMPARE(evaluate(*page.webView(), QStringLiteral("typeof VelmoraBridge")).toString(),
                 QStringLiteral("undefined"));
    }

    void everyCommandFromTheCompanyPage()
    {
        setCompanyUrl(QStringLiteral("company/9001"));
        LaunchRecorder &launches = m_launches;
        QWidget home; // the page lives inside the home window
        home.resize(400, 700);
        VLMCompanyViewController page(m_session, m_launches, &home);
        home.show();
        page.loadCompanyUrl();
        WebPageView &view = *page.webView();
        QVERIFY(bridgeReady(view));

        // Not open yet: a "暂未开放" sheet each, nothing else.
        const QStringList notOpen{QStringLiteral("cmd-opentopic"),
                                  QStringLiteral("cmd-collection"),
                                  QStringLiteral("cmd-openshare"),
                                  QStringLiteral("cmd-openpicturepreview"),
                                  QStringLiteral("cmd-validatentoken"),
                                  QStringLiteral("cmd-wechatopeninfo"),
                                  QStringLiteral("act-news"),
                                  QStringLiteral("act-topic"),
                                  QStringLiteral("act-insidelive"),
                                  QStringLiteral("act-companyqrcode"),
                                  QStringLiteral("act-add_calendar_event"),
                                  QStringLiteral("act-shortvideo"),
                                  QStringLiteral("act-subscribe")};
        m_alerts.texts.clear();
        for (const QString &id : notOpen) {
            const qsizetype before = m_alerts.texts.size();
            click(view, id);
            WAIT_COMPARE(m_alerts.texts.size(), before + 1);
            QCOMPARE(m_alerts.last(), QStringLiteral("暂未开放"));
        }
        click(view, QStringLiteral("cmd-settingwebview"));
        click(view, QStringLiteral("cmd-closeactivityview")); // the embedded page stays
        TestSupport::quietWindow(300);
        QCOMPARE(m_alerts.texts.size(), notOpen.size());
        QVERIFY(page.isVisible());

        // Values the page stores come back exactly; they live apart from the application's settings.
        click(view, QStringLiteral("cmd-setshareobject"));
        click(view, QStringLiteral("cmd-getshareobject"));
        WAIT_COMPARE(result(view), QStringLiteral("it's a \"test\"\nline"));
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("greeting")));
        QCOMPARE(QFileInfo(PageValueStore::filePath()).permissions() & 0x0077, QFileDevice::Permissions());
        evaluate(view, QStringLiteral("VelmoraBridge.call('getshareobject','never-stored',function(v){"
                                      "document.getElementById('result').textContent='['+v+']';})"));
        WAIT_COMPARE(result(view), QStringLiteral("[]"));

        // Lives and the catalog sheets.
        click(view, QStringLiteral("act-live"));
        WAIT_COMPARE(launches.byId, QStringList{QStringLiteral("501|")});
        click(view, QStringLiteral("act-companylive"));
        WAIT_COMPARE(m_sheets.companyLives.size(), 1);
        const QJsonObject data = QJsonDocument::fromJson(m_sheets.companyLives.first().toUtf8()).object();
        QCOMPARE(data.value(QStringLiteral("data")).toObject().value(QStringLiteral("topmenu")).toArray().size(), 2);
        click(view, QStringLiteral("act-mycreatedlive"));
        WAIT_COMPARE(m_sheets.myCreated, 1);
        click(view, QStringLiteral("act-createlivemeeting"));
        WAIT_COMPARE(m_sheets.createForms.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(m_sheets.createForms.first().toUtf8())
                     .object()
                     .value(QStringLiteral("type"))
                     .toString(),
                 QStringLiteral("interactive"));
        QElapsedTimer sinceCreated;
        sinceCreated.start();
        m_sheets.created();
        QTest::qWait(VLMJSManager::kMyCreatedLivesDelayMs / 2);
        if (TestSupport::stillBefore(sinceCreated, VLMJSManager::kMyCreatedLivesDelayMs))
            QCOMPARE(m_sheets.myCreated, 1);
        WAIT_COMPARE(m_sheets.myCreated, 2);

        // The date goes back to the page that asked, even when another page spoke in between.
        click(view, QStringLiteral("act-datetime"));
        WAIT_VERIFY(bool(m_sheets.picked));
        click(view, QStringLiteral("cmd-opensystemnotice"));
        WAIT_COMPARE(webSheets().size(), 1);
        VLMWebViewController *notice = webSheets().first();
        QVERIFY(bridgeReady(*notice->webView()));
        evaluate(*notice->webView(), QStringLiteral("VelmoraBridge.call('settingwebview','')"));
        WAIT_COMPARE(VLMJSManager::shareManager()->baseViewController(), notice);
        m_sheets.picked(QStringLiteral("2026-12-17 10:00:00"));
        WAIT_COMPARE(result(view), QStringLiteral("2026-12-17 10:00:00"));
        QCOMPARE(result(*notice->webView()), QString());

        // The notice sheet: its address, the signed-in page, and it closes through its own page.
        QCOMPARE(notice->titleStr(), QStringLiteral("系统消息"));
        QCOMPARE(notice->urlStr().path(), QStringLiteral("/api/v1/systemnoticedetail"));
        const QUrlQuery query(notice->urlStr());
        QCOMPARE(query.queryItemValue(QStringLiteral("id")), QStringLiteral("42"));
        QCOMPARE(query.queryItemValue(QStringLiteral("accesstoken")), m_token);
        QCOMPARE(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("osx"));
        QPointer<VLMWebViewController> closing = notice;
        click(*notice->webView(), QStringLiteral("cmd-closeactivityview"));
        WAIT_VERIFY(!closing);

        click(view, QStringLiteral("cmd-openfeedback"));
        WAIT_COMPARE(webSheets().size(), 1);
        QCOMPARE(webSheets().first()->titleStr(), QStringLiteral("反馈消息"));
        QCOMPARE(webSheets().first()->urlStr().path(), QStringLiteral("/api/v1/feedbackdetail"));
        closing = webSheets().first();
        emit VLMJSManager::shareManager()->exitVelmora();
        WAIT_VERIFY(!closing);

        // "webview" opens the page asked for; "direct_live" from it opens the live and closes the sheet.
        click(view, QStringLiteral("act-webview"));
        WAIT_COMPARE(webSheets().size(), 1);
        VLMWebViewController *sheet = webSheets().first();
        QCOMPARE(sheet->titleStr(), QStringLiteral("网页"));
        QCOMPARE(sheet->urlStr().path(), QStringLiteral("/web/livetest"));
        QCOMPARE(QUrlQuery(sheet->urlStr()).queryItemValue(QStringLiteral("accesstoken")), m_token);
        QVERIFY(bridgeReady(*sheet->webView()));
        closing = sheet;
        click(*sheet->webView(), QStringLiteral("act-direct_live"));
        WAIT_VERIFY(!closing);
        QCOMPARE(launches.byId.last(), QStringLiteral("502|"));
    }

    // The demo company's portal, as a person sees it: the company's name and its lives with covers the CDN serves;
    // its buttons open the catalog sheets and a live through the bridge, and "创建直播" hands the form the live's
    // kind and access settings.
    void portalPageUsesTheBridge()
    {
        setCompanyUrl(QStringLiteral("portal/9001"));
        LaunchRecorder &launches = m_launches;
        QWidget home;
        home.resize(400, 700);
        VLMCompanyViewController page(m_session, m_launches, &home);
        home.show();
        page.loadCompanyUrl();
        WebPageView &view = *page.webView();
        QVERIFY(bridgeReady(view));
        QCOMPARE(evaluate(view, QStringLiteral("document.getElementById('company').textContent")).toString(),
                 QStringLiteral("杏林医学教育"));
        QVERIFY(evaluate(view, QStringLiteral("document.querySelectorAll('.card').length")).toInt() >= 3);
        WAIT_VERIFY(
            evaluate(view, QStringLiteral("Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)"))
                .toBool());

        const int sheets = int(m_sheets.companyLives.size());
        click(view, QStringLiteral("all-lives"));
        WAIT_COMPARE(m_sheets.companyLives.size(), sheets + 1);
        const QJsonObject sent = QJsonDocument::fromJson(m_sheets.companyLives.last().toUtf8()).object();
        const QJsonArray menu =
            sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("topmenu")).toArray();
        QCOMPARE(menu.size(), 6);
        QCOMPARE(menu.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("心内科"));
        const int created = m_sheets.myCreated;
        click(view, QStringLiteral("my-created"));
        WAIT_COMPARE(m_sheets.myCreated, created + 1);
        const int forms = int(m_sheets.createForms.size());
        click(view, QStringLiteral("create-live"));
        WAIT_COMPARE(m_sheets.createForms.size(), forms + 1);
        const QJsonObject data = QJsonDocument::fromJson(m_sheets.createForms.last().toUtf8())
                                     .object()
                                     .value(QStringLiteral("data"))
                                     .toObject();
        QCOMPARE(data.value(QStringLiteral("pushlivetype")).toString(), QStringLiteral("2"));
        QCOMPARE(data.value(QStringLiteral("accesstype")).toObject().value(QStringLiteral("type")).toString(),
                 QStringLiteral("5"));
        const QString first =
            evaluate(view, QStringLiteral("document.querySelector('.card').id.substring(5)")).toString();
        evaluate(view, QStringLiteral("document.querySelector('.card').click()"));
        WAIT_COMPARE(launches.byId, QStringList{first + QLatin1Char('|')});
    }

    void liveNumberField()
    {
        LaunchRecorder &launches = m_launches;
        VLMCompanyViewController page(m_session, m_launches);
        QTest::keyClick(page.searchField(), Qt::Key_Return);
        page.enterButton()->click();
        QVERIFY(launches.byId.isEmpty());
        page.searchField()->setText(QStringLiteral("503"));
        QTest::keyClick(page.searchField(), Qt::Key_Return);
        QCOMPARE(launches.byId, QStringList{QStringLiteral("503|")});
    }

    void checkInForm()
    {
        QJsonObject reply;
        bool answered = false;
        VLMCheckInfoDataEngine::checkinfoWithLive_id(QStringLiteral("502"), nullptr,
                                                     [&](const QJsonObject &r, const std::optional<NQAPIError> &) {
                                                         reply = r;
                                                         answered = true;
                                                     });
        WAIT_VERIFY(answered);
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("required")).toString(), QStringLiteral("1"));

        QWidget console;
        console.resize(1000, 700);
        console.show();
        VLMCheckInfoViewController form(data, &console);
        form.show();
        QCOMPARE(form.geometry(), console.rect());
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("参会签到"));
        QVERIFY(form.closeBtn()->isHidden());
        QSignalSpy removed(&form, &VLMCheckInfoViewController::checkInfoRemoveFromSuperView);
        WAIT_VERIFY(evaluate(*form.webView(), QStringLiteral("typeof VelmoraBridge")) == QStringLiteral("object"));
        QCOMPARE(QUrlQuery(form.webView()->url()).queryItemValue(QStringLiteral("accesstoken")), m_token);
        evaluate(*form.webView(), QStringLiteral("post('JsBridge:CLOSE_CHECK_INFO:0:')"));
        TestSupport::quietWindow(300);
        QCOMPARE(removed.size(), 0);
        evaluate(*form.webView(), QStringLiteral("document.getElementById('submit').click()"));
        WAIT_COMPARE(removed.size(), 1);

        // A form that cannot load can still be closed.
        QJsonObject broken = data;
        broken.insert(QStringLiteral("checkinfo_url"), QStringLiteral("http://127.0.0.1:1/checkinfo"));
        VLMCheckInfoViewController failing(broken, &console);
        failing.show();
        WAIT_VERIFY(!failing.closeBtn()->isHidden());
        failing.closeBtn()->click();
        QCOMPARE(removed.size(), 1);
    }
};

QTEST_MAIN(TestBridge)
#include "tst_bridge.moc"
