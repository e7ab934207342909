// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Start-up and QR-code login end to end against the stand-in: the first window for each stored state, the update
// decisions, and a QR login from code to the home window showing the stand-in's lives.
#include "CredentialStore.h"
#include "app/AppDelegate.h"
#include "app/KeepDisplayAwake.h"
#include "app/VLMAppUpdateDataEngine.h"
#include "app/VersionCompare.h"
#include "home/VLMLiveListViewController.h"
#include "home/VLMliveListWindownController.h"
#include "lists/VLMLiveListNowViewController.h"
#include "lists/VLMLiveListRules.h"
#include "lists/VLMLiveListTabs.h"
#include "login/VLMLoginQRCodeViewController.h"
#include "login/VLMLoginViewController.h"
#include "login/VLMLoginWindowController.h"
#include "session/LiveLaunch.h"
#include "session/PZSingleton.h"
#include "settings/AppSettings.h"

#include "Standin.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>

namespace {

using Decision = VLMAppUpdateDataEngine::StoreDecision;

QJsonObject storeReply(const QString &version, const QString &page)
{
    return {{QStringLiteral("results"),
             QJsonArray{QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("trackViewUrl"), page}}}}};
}

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        UserDefaults::standard().clear();
        QApplication::setApplicationVersion(QStringLiteral("2.3.9"));
        QVERIFY(m_standin.start());
        // The client talks to the stand-in the documented way: the custom environment and every fixed host.
        AppSettings::setValue(AppSettings::kApiEnvironment, QStringLiteral("custom"));
        AppSettings::setValue(AppSettings::kCustomApiBaseUrl, m_standin.baseUrl());
        AppSettings::setValue(AppSettings::kProductionApiHost, m_standin.baseUrl());
        AppSettings::setValue(AppSettings::kWebSite, m_standin.baseUrl());
        AppSettings::setValue(AppSettings::kStoreLookupUrl, m_standin.baseUrl() + QStringLiteral("/store/lookup"));
        // The store and the product's version endpoint are outside the API the stand-in plays.
        auto &http = m_standin.http();
        http.route(QStringLiteral("/store/lookup"), [](const standin::Request &) {
            return standin::Reply::json({{QStringLiteral("results"), QJsonArray()}});
        });
        http.route(QStringLiteral("/api/v1/app/"), [](const standin::Request &) {
            return standin::Standin::ok(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.3.9")}});
        });
    }

    void init()
    {
        m_standin.http().clearRequests();
        m_standin.http().clearFaults();
        PZSingleton::getInstance()->setLaunchToLiveID(QString());
        PZSingleton::getInstance()->setUsermodel(std::nullopt);
    }

    void versionsCompareByDigitRuns_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("numeric run") << QStringLiteral("1.10.0") << QStringLiteral("1.9.2") << 1;
        QTest::newRow("patch") << QStringLiteral("2.3.9") << QStringLiteral("2.3.10") << -1;
        QTest::newRow("equal") << QStringLiteral("2.3.0") << QStringLiteral("2.3.0") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("2.03") << QStringLiteral("2.3") << 0;
        QTest::newRow("longer") << QStringLiteral("2.3") << QStringLiteral("2.3.0") << -1;
    }
    void versionsCompareByDigitRuns()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = VersionCompare::compare(a, b);
        QCOMPARE((c > 0) - (c < 0), sign);
    }

    void updateDecisions()
    {
        const QString page = QStringLiteral("https://store.example.org/app");
        QVERIFY(VLMAppUpdateDataEngine::decideStoreReply({}, QStringLiteral("2.3.9")).askOwnEndpoint);
        QVERIFY(VLMAppUpdateDataEngine::decideStoreReply({{QStringLiteral("results"), QJsonArray()}}, "2.3.9")
                    .askOwnEndpoint);
        Decision same = VLMAppUpdateDataEngine::decideStoreReply(storeReply("2.3.9", page), "2.3.9");
        QVERIFY(!same.askOwnEndpoint && !same.prompt);
        QVERIFY(!VLMAppUpdateDataEngine::decideStoreReply(storeReply("2.3.9", page), "2.3.10").prompt);
        QCOMPARE(*VLMAppUpdateDataEngine::decideStoreReply(storeReply("2.3.10", page), "2.3.9").prompt, QUrl(page));
        // Only https addresses are ever opened.
        QVERIFY(!VLMAppUpdateDataEngine::decideStoreReply(storeReply("9", "file:///etc/passwd"), "2.3.9").prompt);
        QVERIFY(!VLMAppUpdateDataEngine::decideStoreReply(storeReply("9", "http://x.org/a"), "2.3.9").prompt);
        const QJsonObject own{{QStringLiteral("data"), QJsonObject{{QStringLiteral("version"), "2.4"},
                                                                   {QStringLiteral("static_path"), page}}}};
        QCOMPARE(*VLMAppUpdateDataEngine::decideOwnReply(own, "2.3.9"), QUrl(page));
        QVERIFY(!VLMAppUpdateDataEngine::decideOwnReply(own, "2.4"));
    }

    void startChoiceForEachStoredState_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("refreshRequests");
        QTest::newRow("no token") << QStringLiteral("none") << QStringLiteral("login") << 0;
        QTest::newRow("empty token") << QStringLiteral("empty") << QStringLiteral("login") << 0;
        QTest::newRow("refresh accepted") << QStringLiteral("valid") << QStringLiteral("list") << 1;
        QTest::newRow("refresh refused") << QStringLiteral("revoked") << QStringLiteral("login") << 1;
        QTest::newRow("web launch under way") << QStringLiteral("launch") << QStringLiteral("web-launch") << 0;
    }
    void startChoiceForEachStoredState()
    {
        QFETCH(QString, stored);
        QFETCH(QString, choice);
        QFETCH(int, refreshRequests);
        PZSingleton *session = PZSingleton::getInstance();
        const auto tokens = m_standin.issueTokens(QStringLiteral("10001"));
        session->setAccesstoken(stored == QLatin1String("valid") || stored == QLatin1String("revoked")
                                    ? tokens.access
                                    : QString());
        session->setRefreshtoken(tokens.refresh);
        QTest::qWait(300); // the credential store writes in the background
        if (stored == QLatin1String("revoked"))
            m_standin.revokeTokens(QStringLiteral("10001"));
        if (stored == QLatin1String("launch"))
            session->setLaunchToLiveID(QStringLiteral("521"));

        AppDelegate delegate;
        delegate.setLiveListWindowFactory([] { return new VLMliveListWindownController; });
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), choice);
        QCOMPARE(bool(delegate.loginWindowVC()), choice == QLatin1String("login"));
        QCOMPARE(bool(delegate.livelistWindowC()), choice == QLatin1String("list"));
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/refreshtoken")).size(), refreshRequests);
        if (choice == QLatin1String("list")) {
            QVERIFY(session->getAccesstoken() != tokens.access); // the refreshed pair replaced the stored one
            // The home window loads the host, a company user: the company mode with the company's name.
            auto *home = qobject_cast<VLMliveListWindownController *>(delegate.livelistWindowC());
            QTRY_COMPARE(home->listVC()->mode(), std::optional(VLMLiveListRules::HomeMode::Company));
            QCOMPARE(home->listVC()->companyLabel()->text(), QStringLiteral("杏林医学教育"));
        }
        // The other start steps run whatever was chosen.
        QVERIFY(delegate.mainMenu());
        QVERIFY(delegate.displayAwake()->state() != KeepDisplayAwake::State::Idle);
        QTRY_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).isEmpty());
        QTRY_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/store/lookup")).isEmpty());
        // An empty store lookup falls back to the own endpoint, which offers nothing newer.
        QTRY_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/app/com.velmora.desktop")).isEmpty());
    }

    // At start the session has not read the credential store yet: the device report and the update check wait for
    // it, so they carry the stored access token.
    void reportsCarryTheStoredToken()
    {
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(QString());
        session->setRefreshtoken(QString());
        QVERIFY(session->credentialStore().waitForPendingJobs());
        const auto tokens = m_standin.issueTokens(QStringLiteral("10001"));
        CredentialStore earlierRun(CredentialStore::defaultServiceName());
        earlierRun.write(QStringLiteral("Accesstoken"), tokens.access);
        earlierRun.write(QStringLiteral("Refreshtoken"), tokens.refresh);
        QVERIFY(earlierRun.waitForPendingJobs());
        QVERIFY(session->getAccesstoken().isEmpty());

        AppDelegate delegate;
        delegate.setLiveListWindowFactory([] { return new VLMliveListWindownController; });
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QTRY_COMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).first().param("accesstoken"),
                 tokens.access);
        QTRY_COMPARE(m_standin.http().requestsFor(QStringLiteral("/store/lookup")).size(), 1);
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("list"));
    }

    // A credential store that does not answer holds the first window, but not the device report and the update
    // check for ever. The private Secret Service of the test run is stopped to play such a store.
    void reportsDoNotWaitForEverForTheStore()
    {
        const qint64 pid = qEnvironmentVariableIntValue("VELMORA_TEST_SECRETS_PID");
        if (pid <= 0)
            QSKIP("no private Secret Service to stop");
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(QString());
        QVERIFY(session->credentialStore().waitForPendingJobs());
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });

        AppDelegate delegate;
        delegate.setLiveListWindowFactory([] { return new VLMliveListWindownController; });
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QTRY_COMPARE_WITH_TIMEOUT(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1, 10000);
        QTRY_COMPARE(m_standin.http().requestsFor(QStringLiteral("/store/lookup")).size(), 1);
        QCOMPARE(chosen.size(), 0);

        resume.dismiss();
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(chosen.size(), 1, 10000);
        QTest::qWait(200);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1); // sent once
    }

    void qrLoginFromCodeToHomeWindow()
    {
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(QString());
        session->setRefreshtoken(QString());
        scan(QStringLiteral("/__admin/qr/config?expire=32")); // countdown starts at 2 s
        AppDelegate delegate;
        delegate.setLiveListWindowFactory([] { return new VLMliveListWindownController; });
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QTRY_VERIFY(delegate.loginWindowVC());
        VLMLoginQRCodeViewController *qr = delegate.loginWindowVC()->contentViewController()->qrVC();
        QSignalSpy shown(qr, &VLMLoginQRCodeViewController::qrCodeShown);
        QTRY_COMPARE(shown.size(), 1);
        const QString firstToken = qr->qrToken();
        const auto fetches = m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodefetch")).size();
        scan(QStringLiteral("/__admin/qr/config?expire=120")); // the next code lasts
        QVERIFY(!qr->qrImageView()->pixmap().isNull());
        QCOMPARE(qr->qrStatusLabel()->text(), QStringLiteral("等待扫描"));
        QCOMPARE(qr->countdownLabel()->text(), QStringLiteral("(二维码2s后重新刷新)"));
        QVERIFY(qr->isPolling() && qr->isCountingDown());

        // The countdown runs out and a new code replaces the old one; one fetch at a time.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 6000);
        QVERIFY(qr->qrToken() != firstToken);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodefetch")).size(), fetches + 1);

        // Switching tabs keeps the poll running; a phone scans, then confirms.
        delegate.loginWindowVC()->contentViewController()->selectBtnClick(VLMLoginViewController::kUserNameTag);
        QVERIFY(qr->isPolling());
        scan(QStringLiteral("/__admin/qr/scan?user_id=10005&status=scanned"));
        QTRY_COMPARE_WITH_TIMEOUT(qr->qrStatusLabel()->text(), QStringLiteral("已扫描"), 5000);
        QSignalSpy completed(qr, &VLMLoginQRCodeViewController::loginCompleted);
        scan(QStringLiteral("/__admin/qr/scan?user_id=10005"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 5000);
        QCOMPARE(qr->qrStatusLabel()->text(), QStringLiteral("已登录"));
        QVERIFY(!qr->isPolling() && !qr->isCountingDown());
        QCOMPARE(session->usermodel()->user_id, QStringLiteral("10005"));
        QVERIFY(session->getAccesstoken().startsWith(QLatin1String("at-")));
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("user_id")), QStringLiteral("10005"));

        // Post-login chain: steps, then the home window with the stand-in's lives; the login window closes.
        QTRY_VERIFY(delegate.livelistWindowC());
        QTRY_VERIFY(!delegate.loginWindowVC()->isVisible());
        auto *home = qobject_cast<VLMliveListWindownController *>(delegate.livelistWindowC());
        // The first load shows the stand-in's lives: no refresh is needed.
        QTRY_VERIFY(!home->listVC()->tabView()->nowlistVC()->isLoading());
        QTRY_COMPARE(home->listVC()->tabView()->nowlistVC()->tableView()->count(), 3);
        QCOMPARE(home->listVC()->nameLabel()->text(), QStringLiteral("陈观众"));
        QVERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/userview")).isEmpty());

        // The completion ran once: no further poll and one session handed out.
        const auto checks = m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodecheck")).size();
        QTest::qWait(2500);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodecheck")).size(), checks);
        QCOMPARE(completed.size(), 1);

        // The viewer belongs to no company, also by the user details: the plain mode, where a live is entered by
        // its number.
        VLMLiveListViewController *list = home->listVC();
        QCOMPARE(list->mode(), std::optional(VLMLiveListRules::HomeMode::Normal));
        QVERIFY(list->companyLabel()->text().isEmpty());
        QVERIFY(list->searchTF()->isVisible() && list->enterLiveBtn()->isVisible());
        QStringList launched;
        LiveLaunch::install({}, [&launched](const QString &id, const QString &, QWidget *) { launched << id; });
        auto uninstall = qScopeGuard([] { LiveLaunch::install({}, {}); });
        QTest::keyClicks(list->searchTF(), QStringLiteral("521"));
        QTest::mouseClick(list->enterLiveBtn(), Qt::LeftButton);
        QCOMPARE(launched, QStringList{QStringLiteral("521")});
    }

    void failedFirstFetchLeavesNoTimers()
    {
        m_standin.http().addFault(QStringLiteral("/api/v1/qrcodefetch"), standin::Fault{});
        VLMLoginWindowController window;
        window.show();
        VLMLoginQRCodeViewController *qr = window.contentViewController()->qrVC();
        QTest::qWait(800);
        QVERIFY(!qr->isPolling() && !qr->isCountingDown());
        QVERIFY(qr->qrImageView()->pixmap().isNull());
        window.closeFromProgram();
    }

    // Quitting right after a login must not lose the token on its way to the credential store.
    void quitWaitsForTheTokenToBeStored()
    {
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(QStringLiteral("token-written-just-before-quitting"));
        QVERIFY(session->credentialStore().hasPendingJobs());
        AppDelegate delegate;
        QTimer::singleShot(0, &delegate, &AppDelegate::terminate);
        QCoreApplication::exec(); // the application's own loop, ended by the quit
        QVERIFY(!session->credentialStore().hasPendingJobs());

        CredentialStore reread(CredentialStore::defaultServiceName());
        bool loaded = false;
        reread.load({QStringLiteral("Accesstoken")}, [&] { loaded = true; });
        QTRY_VERIFY(loaded);
        QCOMPARE(reread.value(QStringLiteral("Accesstoken")).value_or(QString()),
                 QStringLiteral("token-written-just-before-quitting"));
    }

private:
    void scan(const QString &pathAndQuery)
    {
        QNetworkReply *reply = m_nam.get(QNetworkRequest(QUrl(m_standin.baseUrl() + pathAndQuery)));
        QTRY_VERIFY(reply->isFinished());
        const QByteArray body = reply->readAll();
        QVERIFY2(body.contains("\"code\":200"), body.constData());
        reply->deleteLater();
    }

    standin::Standin m_standin;
    QNetworkAccessManager m_nam;
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
