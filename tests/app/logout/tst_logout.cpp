// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Logging out from the account panel: every window of a live closes first (the console only after "确定"), then no
// token is left in the credential store, the stored user id and the session are empty and only the login window is
// open.
#include "app/AppRoot.h"
#include "catalog/home/VLMLogoutoutView.h"
#include "console/VLMMainWindowController.h"

#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "platform/CredentialStore.h"
#include "platform/UserDefaults.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TstLogout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        bool loaded = false;
        m_session.loadStoredTokens([&loaded] { loaded = true; });
        WAIT_VERIFY(loaded);
    }

    void init()
    {
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"), QStringLiteral("王主播"));
        m_session.setRefreshtoken(QStringLiteral("rt-10001"));
        UserDefaults::standard().setValue(QStringLiteral("user_id"), QStringLiteral("10001"));
        UserModel user = *m_session.usermodel();
        user.company.title = QStringLiteral("示例医院");
        m_session.setUsermodel(user);
        // The log-out clears the live's signature, which the live's context behind the process-wide entry holds.
        PZSingleton::getInstance()->setAvSig(QStringLiteral("sig"));
        m_session.setLaunchToLiveID(QStringLiteral("501"));
        m_alerts.texts.clear();
        m_alerts.answer = 0;
    }

    // Whatever is open besides the lists goes first; then the session is forgotten.
    void logOutClosesEverything_data()
    {
        QTest::addColumn<QString>("liveId");
        QTest::newRow("nothing open") << QString();
        QTest::newRow("recording viewer") << "532";
        QTest::newRow("quiz window") << "523";
    }

    void logOutClosesEverything()
    {
        QFETCH(QString, liveId);
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        root.showHomeWindow();
        QPointer<QWidget> home(root.homeWindow());
        QPointer<QWidget> liveWindow;
        if (!liveId.isEmpty()) {
            if (liveId == QLatin1String("523")) {
                session->launchLiveWithID(liveId, QStringLiteral("竞答"), nullptr);
            } else {
                VLMLiveListCellModel recording;
                recording._id = liveId;
                recording.live_status = QStringLiteral("3");
                recording.pushlivetype = QStringLiteral("2");
                session->launchLiveWithLive(recording, nullptr);
            }
            WAIT_VERIFY(session->liveHistoryWindowVC() || session->liveAnswerWindowVC());
            liveWindow = qobject_cast<QWidget *>(session->liveHistoryWindowVC() ? session->liveHistoryWindowVC()
                                                                                : session->liveAnswerWindowVC());
        }

        QPointer<VLMLogoutoutView> panel(qobject_cast<VLMLogoutoutView *>(root.accountPanel(home, {})));
        QVERIFY(panel);
        QCOMPARE(panel->nicknameLabel()->text(), QStringLiteral("王主播"));
        QCOMPARE(panel->companyLabel()->text(), QStringLiteral("示例医院"));
        QVERIFY(panel->versionLabel()->text().startsWith(QLatin1String("Version:")));
        panel->logoutBtn()->click();

        QVERIFY(m_alerts.texts.isEmpty());
        WAIT_VERIFY(!liveWindow);
        WAIT_VERIFY(!home && !panel);
        QVERIFY(root.loginWindowController() && root.loginWindowController()->isVisible());
        expectLoggedOut();
    }

    void liveOpenAndCancelled()
    {
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        root.showHomeWindow();
        root.showMyLivesWindow();
        QPointer<QObject> myLives(root.myLivesWindow());
        QVERIFY(myLives);
        openConsole();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        QPointer<QWidget> panel(root.accountPanel(root.homeWindow(), {}));
        m_alerts.answer = 0;
        qobject_cast<VLMLogoutoutView *>(panel.data())->logoutBtnClick();
        QCOMPARE(m_alerts.last(), QStringLiteral("您确定要退出直播?"));
        WAIT_VERIFY(!myLives);
        QVERIFY(session->mainVideoViewVC() && panel && root.homeWindow());
        QVERIFY(!session->getAccesstoken().isEmpty() && session->usermodel());
        QVERIFY(!root.loginWindowController());
        root.closeLiveConsole({});
        WAIT_VERIFY(!session->mainWindowC());
    }

    void liveOpenAndConfirmed()
    {
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        root.showHomeWindow();
        openConsole();
        QPointer<QObject> console(session->mainWindowC());
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        m_alerts.answer = 1;
        qobject_cast<VLMLogoutoutView *>(root.accountPanel(root.homeWindow(), {}))->logoutBtnClick();
        WAIT_VERIFY(!console);
        WAIT_VERIFY(!root.homeWindow());
        QVERIFY(root.loginWindowController());
        expectLoggedOut();
    }

    void avatarAddress_data()
    {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("cdnData");
        QTest::addColumn<QString>("expected"); // "signed": the signed CDN address of the avatar
        QTest::newRow("none") << "" << true << "";
        QTest::newRow("http") << "http://img.example.org/a.png" << true << "http://img.example.org/a.png";
        QTest::newRow("https") << "https://img.example.org/a.png" << true << "https://img.example.org/a.png";
        QTest::newRow("path") << "avatars/10001.png" << true << "signed";
        QTest::newRow("path without CDN data") << "avatars/10001.png" << false << "";
    }

    void avatarAddress()
    {
        QFETCH(QString, avatar);
        QFETCH(bool, cdnData);
        QFETCH(QString, expected);
        UserSession *session = &m_session;
        if (!cdnData)
            session->setCdnModel(CDNModel{});
        if (expected == QLatin1String("signed"))
            expected = session->getCDNURLWithURL(avatar);
        QVERIFY(expected != QLatin1String("signed"));
        QCOMPARE(VLMLogoutoutView::avatarAddress(m_session, avatar), expected);
    }

private:
    void openConsole()
    {
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        session->launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        WAIT_VERIFY(qobject_cast<VLMMainWindowController *>(session->mainWindowC()));
        QVERIFY(session->mainVideoViewVC());
    }

    void expectLoggedOut()
    {
        PZSingleton *session = PZSingleton::getInstance();
        QVERIFY(session->getAccesstoken().isEmpty() && session->getRefreshtoken().isEmpty());
        QVERIFY(UserDefaults::standard().value(QStringLiteral("user_id")).toString().isEmpty());
        QVERIFY(!session->usermodel());
        QVERIFY(!session->liveInfo());
        QVERIFY(session->launchToLiveID().isEmpty() && session->avSig().isEmpty());
        QVERIFY(session->currentLiveID().isEmpty());
        QVERIFY(!session->mainWindowC() && !session->liveHistoryWindowVC() && !session->liveAnswerWindowVC());
        // Nothing of the tokens is left in the credential store itself.
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
        CredentialStore fresh;
        bool read = false;
        fresh.load({QStringLiteral("Accesstoken"), QStringLiteral("Refreshtoken")}, [&read] { read = true; });
        WAIT_VERIFY(read);
        QVERIFY(fresh.value(QStringLiteral("Accesstoken")).value_or(QString()).isEmpty());
        QVERIFY(fresh.value(QStringLiteral("Refreshtoken")).value_or(QString()).isEmpty());
    }

    standin::Standin m_standin;
    TestSupport::RecordingAlerts m_alerts;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The signed-in session handed to the application root.
    UserSession m_session;
};

QTEST_MAIN(TstLogout)
#include "tst_logout.moc"
