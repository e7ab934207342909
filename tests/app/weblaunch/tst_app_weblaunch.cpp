// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The web launch through the whole application: a link that starts the client is handled before the start sequence
// picks a window, and a link handed to the running client by a second start opens its live too; a live opened by a
// link with nobody logged in, or after switching accounts, starts only once the user is known and the home window
// shows that user.
#include "app/AppRoot.h"
#include "catalog/home/VLMLiveListViewController.h"
#include "console/VLMMainWindowController.h"
#include "platform/app/SingleInstance.h"

#include "RecordingAlerts.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace {

const QString kKey = QStringLiteral("velmora-weblaunch-test");

} // namespace

class TestAppWebLaunch : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    TestSupport::RecordingAlerts m_alerts;
    QTemporaryDir m_runtime;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The signed-in session handed to the application root.
    UserSession m_session;

    QString link(const QString &token, const QString &liveId, const QString &userId = QStringLiteral("10001"))
    {
        QJsonObject tokens = m_standin.data().value(QStringLiteral("launch_tokens")).toObject();
        tokens.insert(token, userId);
        m_standin.data().insert(QStringLiteral("launch_tokens"), tokens);
        return QStringLiteral("velmora://?type=live&id=%1&launch_token=%2&token_expire=1893456000&uasid=%3")
            .arg(liveId, token, userId);
    }
    // Requests that name a user with an empty id.
    QStringList emptyUserRequests()
    {
        QStringList found;
        for (const standin::Request &r : m_standin.http().requests())
            for (const QString &key : {QStringLiteral("user"), QStringLiteral("user_id"), QStringLiteral("uasid")})
                if (r.has(key) && r.param(key).isEmpty())
                    found << r.path;
        return found;
    }
    static QString homeName(const AppRoot &root)
    {
        return root.homeWindow() ? root.homeWindow()->listVC()->nameLabel()->text() : QString();
    }
    static VLMMainViewController *console()
    {
        auto *window = qobject_cast<VLMMainWindowController *>(PZSingleton::getInstance()->mainWindowC());
        return window ? window->contentViewController() : nullptr;
    }
    // The console has asked for the media signature and gone on (it waits in the room connection).
    static bool consoleStarted()
    {
        return console() && console()->startSequence().step() == ConsoleStartSequence::Step::Connecting;
    }
    // Closes the open console, if any, before the application's objects go.
    static void closeConsole(AppRoot &root)
    {
        QPointer<QObject> window(PZSingleton::getInstance()->mainWindowC());
        root.closeLiveConsole({});
        if (!QTest::qWaitFor([&window] { return !window; }, TestSupport::timeoutMs()))
            qWarning("the console did not close");
    }
    void forgetSession()
    {
        m_session.setUsermodel(std::nullopt);
        m_session.setAccesstoken(QString());
        m_session.setRefreshtoken(QString());
        UserDefaults::standard().setValue(QStringLiteral("user_id"), QString());
        m_standin.http().clearRequests();
    }
    bool liveAsked(const QString &liveId)
    {
        for (const standin::Request &r : m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")))
            if (r.param(QStringLiteral("video_id")) == liveId)
                return true;
        return false;
    }

private slots:

    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(TestSupport::startStandin(m_standin));
        AppSettings::setValue(AppSettings::kStoreLookupUrl, m_standin.baseUrl() + QStringLiteral("/store/lookup"));
        m_standin.http().route(QStringLiteral("/store/lookup"), [](const standin::Request &) {
            return standin::Reply::json({{QStringLiteral("results"), QJsonArray()}});
        });
        m_standin.http().route(QStringLiteral("/api/v1/app/"), [](const standin::Request &) {
            return standin::Standin::ok(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.3.0")}});
        });
    }

    void linkStartsTheClientAndReachesItWhileRunning()
    {
        AppRoot root(m_session);
        // The alerts of the code under test go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        AppDelegate &delegate = root.delegate();
        QSignalSpy choice(&delegate, &AppDelegate::startChoiceMade);

        // The start: the link comes before the start sequence chooses its window, as main() passes it.
        SingleInstance instance(kKey);
        QCOMPARE(instance.forwardToRunning({}), SingleInstance::Forward::NotRunning);
        QVERIFY(instance.listen());
        connect(&instance, &SingleInstance::linkReceived, &delegate, &AppDelegate::handleURLEvent);
        delegate.applicationWillFinishLaunching();
        delegate.handleURLEvent(link(QStringLiteral("lt-start"), QStringLiteral("990001")));
        delegate.applicationDidFinishLaunching();
        WAIT_COMPARE(choice.size(), 1);
        QCOMPARE(choice.first().first().toString(), QStringLiteral("web-launch"));
        WAIT_VERIFY(liveAsked(QStringLiteral("990001")));
        QVERIFY(root.homeWindow());
        QVERIFY(!root.loginWindowController());
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10001")));

        // A second start hands its link to this client and ends.
        const QString second = link(QStringLiteral("lt-second"), QStringLiteral("990002"));
        auto handedOver = std::async(std::launch::async, [second] {
            return SingleInstance(kKey).forwardToRunning({second}, TestSupport::timeoutMs());
        });
        QVERIFY(
            QTest::qWaitFor([&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                            TestSupport::timeoutMs()));
        QCOMPARE(handedOver.get(), SingleInstance::Forward::HandedOver);
        WAIT_VERIFY(liveAsked(QStringLiteral("990002")));
    }

    // Nobody logged in and no session stored: the link's login, then the user, then the home window and the live.
    void coldLaunchOpensTheLiveForTheLoadedUser()
    {
        forgetSession();
        AppRoot root(m_session);
        const auto closing = qScopeGuard([&root] { closeConsole(root); });
        // The alerts of the code under test go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        root.webLaunch().handleURLEvent(link(QStringLiteral("lt-cold"), QStringLiteral("501")));
        WAIT_VERIFY(consoleStarted());
        QCOMPARE(emptyUserRequests(), QStringList());
        const auto signatures = m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig"));
        QCOMPARE(signatures.size(), 1);
        QCOMPARE(signatures.first().param(QStringLiteral("user")), QStringLiteral("10001"));
        QCOMPARE(homeName(root), QStringLiteral("王主播"));
    }

    // Logged in as 陈观众, a link of 王主播's account, "确定" on the switch question: the home window is made
    // anew for the new user before the live opens, and the live opens for that user.
    void switchingAccountsLoadsTheNewUserFirst()
    {
        forgetSession();
        PZSingleton *session = PZSingleton::getInstance();
        m_session.setAccesstoken(m_standin.issueTokens(QStringLiteral("10005")).access);
        AppRoot root(m_session);
        const auto closing = qScopeGuard([&root] { closeConsole(root); });
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        root.showHomeWindow();
        WAIT_COMPARE(homeName(root), QStringLiteral("陈观众"));
        QPointer<QWidget> oldHome = root.homeWindow();

        m_alerts.answer = 1; // "确定"
        root.webLaunch().handleURLEvent(link(QStringLiteral("lt-switch"), QStringLiteral("501")));
        WAIT_VERIFY(console());
        m_alerts.answer = 0;
        QVERIFY(m_alerts.texts.contains(QStringLiteral("该链接属于其他账号，是否切换账号？")));
        QCOMPARE(homeName(root), QStringLiteral("王主播")); // already when the live opens
        WAIT_VERIFY(!oldHome);
        WAIT_VERIFY(consoleStarted());
        QCOMPARE(emptyUserRequests(), QStringList());
        const auto signatures = m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig"));
        QCOMPARE(signatures.size(), 1);
        QCOMPARE(signatures.first().param(QStringLiteral("user")), QStringLiteral("10001"));
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10001")));
    }

    // Logged in as 陈观众 with a live open, a link of 王主播's account: the switch waits for the answer to
    // "您确定要退出直播?". "取消" keeps the live and the account; "确定" closes the live through its close sequence
    // before the link's login, and the link's live then opens for the new user.
    void switchingAccountsClosesTheOpenLiveFirst()
    {
        forgetSession();
        PZSingleton *session = PZSingleton::getInstance();
        const QString oldToken = m_standin.issueTokens(QStringLiteral("10005")).access;
        m_session.setAccesstoken(oldToken);
        // "确定" on the switch question, the answer to the close question as the test says.
        struct Answers : TestSupport::RecordingAlerts {
            int closeAnswer = 0;
            void present(const AlertSheet &sheet, QObject *parent, std::function<void(int)> answered) override
            {
                answer = sheet.informative == QStringLiteral("您确定要退出直播?") ? closeAnswer : 1;
                RecordingAlerts::present(sheet, parent, std::move(answered));
            }
        } alerts;
        AppRoot root(m_session);
        const auto closing = qScopeGuard([this, &root] {
            closeConsole(root);
            PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        });
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&alerts);
        root.showHomeWindow();
        WAIT_COMPARE(homeName(root), QStringLiteral("陈观众"));
        root.launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        WAIT_VERIFY(consoleStarted());
        QPointer<QObject> oldConsole(session->mainWindowC());

        // "取消": nothing changes.
        root.webLaunch().handleURLEvent(link(QStringLiteral("lt-kept"), QStringLiteral("521")));
        WAIT_VERIFY(alerts.texts.contains(QStringLiteral("您确定要退出直播?")));
        TestSupport::quietWindow(200);
        QVERIFY(oldConsole);
        QVERIFY(session->mainWindowC() == oldConsole.data());
        QCOMPARE(m_session.getAccesstoken(), oldToken);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/desktop/v1/launchlogin")).size(), 0);

        // "确定": the old live is gone before the link's login is sent.
        alerts.closeAnswer = 1;
        qsizetype loginsWhenClosed = -1;
        connect(oldConsole, &QObject::destroyed, this, [&] {
            loginsWhenClosed = m_standin.http().requestsFor(QStringLiteral("/desktop/v1/launchlogin")).size();
        });
        m_standin.http().clearRequests();
        root.webLaunch().handleURLEvent(link(QStringLiteral("lt-closed"), QStringLiteral("521")));
        WAIT_VERIFY(!oldConsole);
        QCOMPARE(loginsWhenClosed, 0);
        WAIT_VERIFY(consoleStarted());
        QCOMPARE(PZSingleton::getInstance()->currentLiveID(), QStringLiteral("521"));
        QVERIFY(!alerts.texts.contains(QStringLiteral("当前正在直播中,请先关闭当前直播")));
        QCOMPARE(homeName(root), QStringLiteral("王主播"));
        QCOMPARE(emptyUserRequests(), QStringList());
        const auto signatures = m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig"));
        QCOMPARE(signatures.size(), 1);
        QCOMPARE(signatures.first().param(QStringLiteral("user")), QStringLiteral("10001"));
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10001")));
    }
};

QTEST_MAIN(TestAppWebLaunch)
#include "tst_app_weblaunch.moc"
