// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Start-up and QR-code login end to end against the stand-in: the first window for each stored state, the update
// decisions, and a QR login from code to the home window showing the stand-in's lives.
#include "app/AppRoot.h"
#include "catalog/home/VLMLiveListViewController.h"
#include "catalog/home/VLMliveListWindownController.h"
#include "catalog/lists/VLMLiveListModel.h"
#include "catalog/lists/VLMLiveListNowViewController.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "catalog/lists/VLMLiveListTabs.h"
#include "core/app/VLMAppUpdateDataEngine.h"
#include "core/app/VersionCompare.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/ui/RemoteImage.h"
#include "core/ui/login/VLMLoginCompletion.h"
#include "core/ui/login/VLMLoginQRCodeViewController.h"
#include "core/ui/login/VLMLoginViewController.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "platform/CredentialStore.h"
#include "platform/app/KeepDisplayAwake.h"
#include "platform/modules/PlatformModules.h"

#include "RecordingAlerts.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

constexpr int kPollMs = 200;
constexpr int kCountdownStepMs = 250;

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
        QApplication::setApplicationVersion(QStringLiteral("2.3.9"));
        // The QR code's poll and countdown run faster; the countdown still counts whole "seconds".
        VLMQRLoginFlow::Timing fast;
        fast.pollMs = kPollMs;
        fast.countdownMs = kCountdownStepMs;
        VLMQRLoginFlow::setDefaultTiming(fast);
        QVERIFY(TestSupport::startStandin(m_standin));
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
        m_session.setLaunchToLiveID(QString());
        m_session.setUsermodel(std::nullopt);
    }

    // The login window needs no web, playback or audio/video engine: none of their modules or the libraries behind
    // them is mapped when it shows (this runs first, before other tests open pages).
    void loginWindowLoadsNoEngine()
    {
        m_session.setAccesstoken(QString());
        m_session.setRefreshtoken(QString());
        QTRY_VERIFY(!m_session.credentialStore().hasPendingJobs());
        AppRoot root(m_session);
        AppDelegate &delegate = root.delegate();
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QTRY_COMPARE(chosen.size(), 1);
        QVERIFY(root.loginWindowController());
        QTest::qWait(200); // anything started late would show now
        for (const char *module : {"web", "media", "av"})
            QVERIFY2(!platform::isModuleLoaded(QLatin1String(module)), module);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libQt6Multimedia", "libgstreamer"})
            QVERIFY2(!mapped.contains(library), library);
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
        const QJsonObject own{{QStringLiteral("data"),
                               QJsonObject{{QStringLiteral("version"), "2.4"}, {QStringLiteral("static_path"), page}}}};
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
        UserSession *session = &m_session;
        const auto tokens = m_standin.issueTokens(QStringLiteral("10001"));
        session->setAccesstoken(stored == QLatin1String("valid") || stored == QLatin1String("revoked") ? tokens.access
                                                                                                       : QString());
        session->setRefreshtoken(tokens.refresh);
        WAIT_VERIFY(!session->credentialStore().hasPendingJobs()); // the store writes in the background
        if (stored == QLatin1String("revoked"))
            m_standin.revokeTokens(QStringLiteral("10001"));
        if (stored == QLatin1String("launch"))
            session->setLaunchToLiveID(QStringLiteral("521"));

        AppRoot root(m_session);
        AppDelegate &delegate = root.delegate();
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        WAIT_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), choice);
        QCOMPARE(bool(root.loginWindowController()), choice == QLatin1String("login"));
        QCOMPARE(bool(root.homeWindow()), choice == QLatin1String("list"));
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/refreshtoken")).size(), refreshRequests);
        if (choice == QLatin1String("list")) {
            QVERIFY(session->getAccesstoken() != tokens.access); // the refreshed pair replaced the stored one
            // The home window loads the host, a company user: the company mode with the company's name.
            VLMliveListWindownController *home = root.homeWindow();
            WAIT_COMPARE(home->listVC()->mode(), std::optional(VLMLiveListRules::HomeMode::Company));
            QCOMPARE(home->listVC()->companyLabel()->text(), QStringLiteral("杏林医学教育"));
        }
        // The other start steps run whatever was chosen.
        QVERIFY(delegate.mainMenu());
        WAIT_VERIFY(delegate.displayAwake() && delegate.displayAwake()->state() != KeepDisplayAwake::State::Idle);
        WAIT_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).isEmpty());
        WAIT_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/store/lookup")).isEmpty());
        // An empty store lookup falls back to the own endpoint, which offers nothing newer.
        WAIT_VERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/app/com.velmora.desktop")).isEmpty());
    }

    // Started with a stored session, the home asks for its lists while the login's CDN signing data is still on its
    // way (held back here): the covers of the rows it shows come when the data does, without a refresh.
    void storedSessionHomeGetsItsCovers()
    {
        UserSession *session = &m_session;
        session->setCdnModel(std::nullopt); // none held from an earlier login
        const auto tokens = m_standin.issueTokens(QStringLiteral("10005"));
        session->setAccesstoken(tokens.access);
        session->setRefreshtoken(tokens.refresh);
        WAIT_VERIFY(!session->credentialStore().hasPendingJobs());
        standin::Fault late;
        late.kind = standin::Fault::Delay;
        late.delayMs = 1000;
        m_standin.http().addFault(QStringLiteral("/api/v1/cdnhostkey"), late);

        AppRoot root(m_session);
        root.delegate().applicationWillFinishLaunching();
        root.delegate().applicationDidFinishLaunching();
        WAIT_VERIFY(root.homeWindow());
        VLMLiveListTabs *tabs = root.homeWindow()->listVC()->tabView();
        WAIT_COMPARE(tabs->nowlistVC()->model()->rowCount(), 3);
        const QImage placeholder = RemoteImage::defaultImage(VLMLiveListModel::kCoverSize).toImage();
        for (VLMLiveListNowViewController *list : {tabs->nowlistVC(), tabs->impendlistVC()}) {
            VLMLiveListModel *model = list->model();
            WAIT_VERIFY(!list->isLoading());
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->entries().at(row).img_thumb.isEmpty())
                    continue; // a live without a cover keeps the placeholder
                WAIT_VERIFY(model->index(row).data(VLMLiveListModel::CoverRole).value<QPixmap>().toImage()
                            != placeholder);
            }
        }
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/desktop/v1/livelist")).size(), 2); // no refresh
    }

    // At start the session has not read the credential store yet: the device report and the update check wait for
    // it, so they carry the stored access token.
    void reportsCarryTheStoredToken()
    {
        UserSession *session = &m_session;
        session->setAccesstoken(QString());
        session->setRefreshtoken(QString());
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
        const auto tokens = m_standin.issueTokens(QStringLiteral("10001"));
        CredentialStore earlierRun(CredentialStore::defaultServiceName());
        earlierRun.write(QStringLiteral("Accesstoken"), tokens.access);
        earlierRun.write(QStringLiteral("Refreshtoken"), tokens.refresh);
        QVERIFY(earlierRun.waitForPendingJobs(TestSupport::timeoutMs()));
        QVERIFY(session->getAccesstoken().isEmpty());

        AppRoot root(m_session);
        AppDelegate &delegate = root.delegate();
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        WAIT_COMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).first().param("accesstoken"),
                 tokens.access);
        WAIT_COMPARE(m_standin.http().requestsFor(QStringLiteral("/store/lookup")).size(), 1);
        WAIT_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("list"));
    }

    // A credential store that does not answer holds the first window, but not the device report and the update
    // check for ever. The private Secret Service of the test run is stopped to play such a store.
    void reportsDoNotWaitForEverForTheStore()
    {
        const qint64 pid = qEnvironmentVariableIntValue("VELMORA_TEST_SECRETS_PID");
        if (pid <= 0)
            QSKIP("no private Secret Service to stop");
        UserSession *session = &m_session;
        session->setAccesstoken(QString());
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });

        AppRoot root(m_session);
        AppDelegate &delegate = root.delegate();
        QSignalSpy chosen(&delegate, &AppDelegate::startChoiceMade);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        WAIT_COMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1);
        WAIT_COMPARE(m_standin.http().requestsFor(QStringLiteral("/store/lookup")).size(), 1);
        QCOMPARE(chosen.size(), 0);

        resume.dismiss();
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        WAIT_COMPARE(chosen.size(), 1);
        TestSupport::quietWindow(200);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/devices")).size(), 1); // sent once
    }

    void qrLoginFromCodeToHomeWindow()
    {
        UserSession *session = &m_session;
        session->setAccesstoken(QString());
        session->setRefreshtoken(QString());
        scan(QStringLiteral("/__admin/qr/config?expire=32")); // countdown starts at 2 s
        AppRoot root(m_session);
        AppDelegate &delegate = root.delegate();
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        WAIT_VERIFY(root.loginWindowController());
        VLMLoginQRCodeViewController *qr = root.loginWindowController()->contentViewController()->qrVC();
        QSignalSpy shown(qr, &VLMLoginQRCodeViewController::qrCodeShown);
        QStringList countdownWhenShown; // read as each code appears: the countdown moves on quickly
        connect(qr, &VLMLoginQRCodeViewController::qrCodeShown, this,
                [&] { countdownWhenShown << qr->countdownLabel()->text(); });
        WAIT_COMPARE(shown.size(), 1);
        const QString firstToken = qr->qrToken();
        const auto fetches = m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodefetch")).size();
        scan(QStringLiteral("/__admin/qr/config?expire=120")); // the next code lasts
        QVERIFY(!qr->qrImageView()->pixmap().isNull());
        QCOMPARE(qr->qrStatusLabel()->text(), QStringLiteral("等待扫描"));
        QCOMPARE(countdownWhenShown.value(0), QStringLiteral("(二维码2s后重新刷新)"));
        QVERIFY(qr->isPolling() && qr->isCountingDown());

        // The countdown runs out and a new code replaces the old one; one fetch at a time.
        WAIT_COMPARE(shown.size(), 2);
        QVERIFY(qr->qrToken() != firstToken);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodefetch")).size(), fetches + 1);

        // Switching tabs keeps the poll running; a phone scans, then confirms.
        root.loginWindowController()->contentViewController()->selectBtnClick(VLMLoginViewController::kUserNameTag);
        QVERIFY(qr->isPolling());
        scan(QStringLiteral("/__admin/qr/scan?user_id=10005&status=scanned"));
        WAIT_COMPARE(qr->qrStatusLabel()->text(), QStringLiteral("已扫描"));
        QSignalSpy completed(qr, &VLMLoginQRCodeViewController::loginCompleted);
        scan(QStringLiteral("/__admin/qr/scan?user_id=10005"));
        WAIT_COMPARE(completed.size(), 1);
        QCOMPARE(qr->qrStatusLabel()->text(), QStringLiteral("已登录"));
        QVERIFY(!qr->isPolling() && !qr->isCountingDown());
        QCOMPARE(session->usermodel()->user_id, QStringLiteral("10005"));
        QVERIFY(session->getAccesstoken().startsWith(QLatin1String("at-")));
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("user_id")), QStringLiteral("10005"));

        // Post-login chain: steps, then the home window with the stand-in's lives; the login window closes.
        WAIT_VERIFY(root.homeWindow());
        WAIT_VERIFY(!root.loginWindowController()->isVisible());
        VLMliveListWindownController *home = root.homeWindow();
        // The first load shows the stand-in's lives: no refresh is needed.
        WAIT_VERIFY(!home->listVC()->tabView()->nowlistVC()->isLoading());
        WAIT_COMPARE(home->listVC()->tabView()->nowlistVC()->model()->rowCount(), 3);
        QCOMPARE(home->listVC()->nameLabel()->text(), QStringLiteral("陈观众"));
        QVERIFY(!m_standin.http().requestsFor(QStringLiteral("/api/v1/userview")).isEmpty());

        // The completion ran once: no further poll and one session handed out.
        const auto checks = m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodecheck")).size();
        TestSupport::quietWindow(2 * kPollMs + 50); // two poll intervals
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/qrcodecheck")).size(), checks);
        QCOMPARE(completed.size(), 1);

        // The viewer belongs to no company, also by the user details: the plain mode, where a live is entered by
        // its number.
        VLMLiveListViewController *list = home->listVC();
        QCOMPARE(list->mode(), std::optional(VLMLiveListRules::HomeMode::Normal));
        QVERIFY(list->companyLabel()->text().isEmpty());
        QVERIFY(list->searchTF()->isVisible() && list->enterLiveBtn()->isVisible());
        // The number reaches the launch operation of the root, which asks for the live; the answer is refused here, so
        // that the launch ends with its alert and opens nothing.
        standin::Fault refused;
        refused.code = 404;
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"), refused);
        TestSupport::RecordingAlerts alerts;
        AlertPresenter *presenter = PZSingleton::getInstance()->alertPresenter();
        PZSingleton::getInstance()->setAlertPresenter(&alerts); // the launch's alert goes through it
        QTest::keyClicks(list->searchTF(), QStringLiteral("521"));
        QTest::mouseClick(list->enterLiveBtn(), Qt::LeftButton);
        QVERIFY(root.launcher().isPending());
        WAIT_VERIFY(!root.launcher().isPending());
        PZSingleton::getInstance()->setAlertPresenter(presenter);
        QCOMPARE(m_standin.http()
                     .requestsFor(QStringLiteral("/api/v1/videodetail"))
                     .last()
                     .param(QStringLiteral("video_id")),
                 QStringLiteral("521"));
        QCOMPARE(alerts.texts.size(), 1);
        m_standin.http().clearFaults();

        // Shown again (as the log-out does), the same login window fetches a new code, polls it, and logs in again.
        VLMLoginWindowController *login = root.loginWindowController();
        root.showLoginWindow();
        QCOMPARE(root.loginWindowController(), login);
        WAIT_COMPARE(shown.size(), 3);
        QCOMPARE(qr->qrStatusLabel()->text(), QStringLiteral("等待扫描"));
        QVERIFY(qr->isPolling() && qr->isCountingDown());
        scan(QStringLiteral("/__admin/qr/scan?user_id=10001"));
        WAIT_COMPARE(completed.size(), 2);
        QCOMPARE(session->usermodel()->user_id, QStringLiteral("10001"));
        WAIT_VERIFY(!login->isVisible());
        QVERIFY(home->isVisible());
    }

    // While an expired code keeps failing to refresh, each countdown step asks again, but one sheet stands at a
    // time; once it is answered, the next failure shows the next one.
    void failingRefreshStandsOneSheet()
    {
        scan(QStringLiteral("/__admin/qr/config?expire=30")); // the countdown starts at 0: every step refreshes
        auto restore = qScopeGuard([this] { scan(QStringLiteral("/__admin/qr/config?expire=120")); });
        SheetAlertPresenter sheets;
        // The login's sheets go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        auto unset = qScopeGuard([] { PZSingleton::getInstance()->setAlertPresenter(nullptr); });
        VLMLoginWindowController window(m_session);
        VLMLoginQRCodeViewController *qr = window.contentViewController()->qrVC();
        QSignalSpy fetched(qr->flow(), &VLMQRLoginFlow::fetchFinished);
        window.show();
        WAIT_COMPARE(fetched.size(), 1);
        standin::Fault fault;
        fault.message = QStringLiteral("二维码服务繁忙");
        fault.count = 1000;
        m_standin.http().addFault(QStringLiteral("/api/v1/qrcodefetch"), fault);
        WAIT_VERIFY(fetched.size() >= 4);
        QList<QMessageBox *> standing = window.findChildren<QMessageBox *>();
        QCOMPARE(standing.size(), 1);
        QCOMPARE(standing.first()->informativeText(), QStringLiteral("二维码服务繁忙"));

        QPointer<QMessageBox> first = standing.first();
        first->buttons().first()->click();
        WAIT_VERIFY(!first);
        const auto failures = fetched.size();
        WAIT_VERIFY(fetched.size() >= failures + 2);
        QCOMPARE(window.findChildren<QMessageBox *>().size(), 1);
        window.closeFromProgram();
    }

    // Every item of the main menu is in each window's menu bar, so a desktop without a tray can quit from a window.
    void windowsCarryTheMainMenu()
    {
        AppRoot root(m_session);
        openBothWindowsLoggedIn(root);
        for (QWidget *window :
             {static_cast<QWidget *>(root.loginWindowController()), static_cast<QWidget *>(root.homeWindow())}) {
            auto *bar = window->findChild<QMenuBar *>();
            QVERIFY(bar);
            QStringList items;
            for (QAction *top : bar->actions()) {
                items << top->text();
                for (QAction *item : top->menu()->actions())
                    items << item->text() + QLatin1Char('|') + item->shortcut().toString();
            }
            QCOMPARE(items, (QStringList{QStringLiteral("Velmora"), QStringLiteral("版本：2.3.9|"),
                                         QStringLiteral("退出Velmora|Ctrl+Q"), QStringLiteral("帮助"),
                                         QStringLiteral("关于|")}));
        }

        // Ctrl+Q in a window quits through the quit confirmation (with nothing open it quits at once).
        VLMliveListWindownController *home = root.homeWindow();
        home->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(home, TestSupport::timeoutMs()));
        QTimer::singleShot(0, home, [home] { QTest::keyClick(home, Qt::Key_Q, Qt::ControlModifier); });
        QTimer giveUp; // a quit that never comes ends the loop with a failure
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        giveUp.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // The status item and a second start bring back a closed window; with none left, the reopen opens the window
    // the session calls for.
    void closedWindowsComeBack()
    {
        AppRoot root(m_session);
        openBothWindowsLoggedIn(root);
        VLMliveListWindownController *home = root.homeWindow();
        VLMLoginWindowController *login = root.loginWindowController();
        login->closeFromProgram();
        home->close();
        QVERIFY(!home->isVisible());
        // The status item: the closed home window comes back; the login window stays where it is.
        root.delegate().menuBarClcik();
        QVERIFY(home->isVisible());
        QVERIFY(!login->isVisible());
        home->close();
        root.delegate().applicationShouldHandleReopen();
        QVERIFY(home->isVisible());
        QCOMPARE(root.homeWindow(), home);
    }

    void reopenWithNoWindowOpensTheSessionsWindow_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("logged in: home") << true;
        QTest::newRow("logged out: login") << false;
    }
    void reopenWithNoWindowOpensTheSessionsWindow()
    {
        QFETCH(bool, loggedIn);
        UserSession *session = &m_session;
        session->setAccesstoken(loggedIn ? m_standin.issueTokens(QStringLiteral("10001")).access : QString());
        AppRoot root(m_session);
        root.delegate().applicationShouldHandleReopen();
        QCOMPARE(bool(root.homeWindow()), loggedIn);
        QCOMPARE(bool(root.loginWindowController()), !loggedIn);
        QWidget *opened = loggedIn ? static_cast<QWidget *>(root.homeWindow()) : root.loginWindowController();
        QVERIFY(opened->isVisible());
    }

    void failedFirstFetchLeavesNoTimers()
    {
        // Every fetch fails while this runs: a fetch of an earlier test's window, cancelled when the window went, may
        // still reach the server meanwhile.
        standin::Fault fault;
        fault.count = 100;
        m_standin.http().addFault(QStringLiteral("/api/v1/qrcodefetch"), fault);
        SheetAlertPresenter sheets;
        // The login's sheets go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        VLMLoginWindowController window(m_session);
        VLMLoginQRCodeViewController *qr = window.contentViewController()->qrVC();
        QSignalSpy fetched(qr->flow(), &VLMQRLoginFlow::fetchFinished);
        window.show();
        WAIT_COMPARE(fetched.size(), 1);
        QVERIFY(!qr->isPolling() && !qr->isCountingDown());
        QVERIFY(qr->qrImageView()->pixmap().isNull());
        // The failure is told on a sheet over the login window.
        auto *sheet = window.findChild<QMessageBox *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->text(), QStringLiteral("提示"));
        QVERIFY(!sheet->informativeText().isEmpty());
        sheet->buttons().first()->click();
        PZSingleton::getInstance()->setAlertPresenter(nullptr);
        window.closeFromProgram();
    }

    // When the post-login steps fail, the sheet on the login window tells the error's text and its "确定" quits.
    void postLoginFailureSheetTellsTheError()
    {
        standin::Fault fault;
        fault.code = 500;
        fault.message = QStringLiteral("服务器维护中");
        m_standin.http().addFault(QStringLiteral("/api/v1/server/timestamp"), fault);
        SheetAlertPresenter sheets;
        // The login's sheets go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        QWidget window;
        auto *tab = new QWidget(&window);
        window.show();
        std::optional<bool> done;
        VLMLoginCompletion::finishWithPostLoginSteps(m_session, tab, [&done](bool ok) { done = ok; });
        QMessageBox *sheet = nullptr;
        WAIT_VERIFY((sheet = window.findChild<QMessageBox *>()));
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(sheet->text(), QStringLiteral("服务器维护中"));
        QCOMPARE(sheet->buttons().size(), 1);
        QCOMPARE(sheet->buttons().first()->text(), QStringLiteral("确定"));
        QVERIFY(!done);
        sheet->buttons().first()->click();
        QCOMPARE(done, std::optional<bool>(false));
        PZSingleton::getInstance()->setAlertPresenter(nullptr);
    }

    // Quitting right after a login must not lose the token on its way to the credential store.
    void quitWaitsForTheTokenToBeStored()
    {
        UserSession *session = &m_session;
        session->setAccesstoken(QStringLiteral("token-written-just-before-quitting"));
        QVERIFY(session->credentialStore().hasPendingJobs());
        AppRoot root(m_session);
        QTimer::singleShot(0, &root.delegate(), &AppDelegate::terminate);
        QCoreApplication::exec(); // the application's own loop, ended by the quit
        QVERIFY(!session->credentialStore().hasPendingJobs());

        CredentialStore reread(CredentialStore::defaultServiceName());
        bool loaded = false;
        reread.load({QStringLiteral("Accesstoken")}, [&] { loaded = true; });
        WAIT_VERIFY(loaded);
        QCOMPARE(reread.value(QStringLiteral("Accesstoken")).value_or(QString()),
                 QStringLiteral("token-written-just-before-quitting"));
    }

private:
    // A logged-in session with the login window and the home window made and shown.
    void openBothWindowsLoggedIn(AppRoot &root)
    {
        m_session.setAccesstoken(m_standin.issueTokens(QStringLiteral("10001")).access);
        root.showLoginWindow();
        root.showHomeWindow();
    }

    void scan(const QString &pathAndQuery)
    {
        QNetworkReply *reply = m_nam.get(QNetworkRequest(QUrl(m_standin.baseUrl() + pathAndQuery)));
        WAIT_VERIFY(reply->isFinished());
        const QByteArray body = reply->readAll();
        QVERIFY2(body.contains("\"code\":200"), body.constData());
        reply->deleteLater();
    }

    standin::Standin m_standin;
    QNetworkAccessManager m_nam;
    // The signed-in session handed to the application root.
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
