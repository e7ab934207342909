// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Lives opened the one way, through the session's launch operation and the composition root, against the stand-in:
// the console starts in its window, a second live is refused while it is open, closing it frees the rule, and the
// quiz window and the recording viewer open by the live's push type and status; the company catalog's lives open too.
#include "app/AppRoot.h"
#include "catalog/company/VLMCatalogRules.h"
#include "console/VLMMainWindowController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"

#include "ApiRecorder.h"
#include "SignedIn.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

class RecordingAlerts : public AlertPresenter {
public:
    QStringList texts;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        texts << sheet.informative;
        if (answered)
            answered(0);
    }
    void showErrorToast(const QString &text) override { texts << text; }
};

} // namespace

class TstAppLaunch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"));
    }

    void opensByTypeAndStatus()
    {
        AppRoot root(m_session);
        RecordingAlerts alerts;
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&alerts);

        session->launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        WAIT_VERIFY(qobject_cast<VLMMainWindowController *>(session->mainWindowC()));
        auto *console = qobject_cast<VLMMainWindowController *>(session->mainWindowC());
        WAIT_COMPARE(console->contentViewController()->startSequence().step(), ConsoleStartSequence::Step::Connecting);
        QCOMPARE(console->windowTitle(), QStringLiteral("心血管介入新进展"));
        QVERIFY(console->isVisible());

        session->launchLiveWithID(QStringLiteral("523"), QString(), nullptr);
        // (Without a media server in this test the wall's room entry fails and alerts too.)
        QVERIFY(alerts.texts.contains(QStringLiteral("当前正在直播中,请先关闭当前直播")));

        QPointer<VLMMainWindowController> gone(console);
        root.closeLiveConsole({});
        WAIT_VERIFY(!gone);
        QVERIFY(session->currentLiveID().isEmpty());

        session->launchLiveWithID(QStringLiteral("523"), QStringLiteral("竞答"), nullptr);
        WAIT_VERIFY(qobject_cast<VLMLiveAnswerWindowController *>(session->liveAnswerWindowVC()));
        auto *quiz = qobject_cast<VLMLiveAnswerWindowController *>(session->liveAnswerWindowVC());
        QCOMPARE(quiz->windowTitle(), QStringLiteral("(直播ID:523)竞答"));
        QPointer<VLMLiveAnswerWindowController> quizGone(quiz);
        quiz->contentViewController()->closeLive();
        WAIT_VERIFY(!quizGone);

        VLMLiveListCellModel ended;
        ended._id = QStringLiteral("505");
        ended.title = QStringLiteral("回放");
        ended.live_status = QStringLiteral("3");
        ended.pushlivetype = QStringLiteral("2");
        session->launchLiveWithLive(ended, nullptr);
        WAIT_VERIFY(qobject_cast<VLMLiveHistoryWindowController *>(session->liveHistoryWindowVC()));
        QCOMPARE(qobject_cast<QWidget *>(session->liveHistoryWindowVC())->windowTitle(),
                 QStringLiteral("呼吸科读片会（回放）"));
        QVERIFY(session->liveHistoryVC());
        QCOMPARE(session->currentLiveID(), QStringLiteral("505"));
        bool closed = false;
        root.closeRecordingViewer([&closed] { closed = true; });
        QVERIFY(closed);
        WAIT_VERIFY(!session->liveHistoryWindowVC());
        QVERIFY(!session->liveInfo());
        session->setAlertPresenter(nullptr);
    }

    // The company catalog's generated lives open like the demo lives: those not over in the console, one that is over
    // as a recording whose video is served. None is of a kind the launch refuses.
    void catalogLivesOpen()
    {
        AppRoot root(m_session);
        RecordingAlerts alerts;
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&alerts);
        const UserModel before = *m_session.usermodel();
        UserModel companyUser = before;
        companyUser.company.uas_company_id = QStringLiteral("9001");
        m_session.setUsermodel(companyUser);
        m_session.setCdnModel(CDNModel{m_standin.cdnUrl(), m_standin.cdnKey(), m_standin.cdnTime(), {}});

        auto catalog = std::make_shared<TestSupport::Outcome>();
        VLMLiveVideoDataEngine::liveVideoWithDisease_id(m_session, QStringLiteral("3"), nullptr,
                                                        TestSupport::recorder(catalog));
        WAIT_COMPARE(catalog->calls, 1);
        QVERIFY(!catalog->error);
        QMap<QString, VLMLiveListCellModel> firstByStatus;
        for (const VLMLiveVideoModel &row : VLMCatalogRules::rowsFromReply(catalog->reply))
            for (const VLMLiveListCellModel &entry : row.data) {
                const bool over = entry.live_status == QLatin1String("3");
                QVERIFY2(over ? entry.pushlivetype != QLatin1String("4") : entry.pushlivetype == QLatin1String("2"),
                         qPrintable(entry.effectiveId()));
                if (!firstByStatus.contains(entry.live_status))
                    firstByStatus.insert(entry.live_status, entry);
            }
        QCOMPARE(firstByStatus.keys(), (QStringList{"1", "2", "3"}));
        QWidget caller; // the catalog sheet the user clicked in

        for (const QString &status : {QStringLiteral("2"), QStringLiteral("1")}) {
            const VLMLiveListCellModel live = firstByStatus.value(status);
            session->launchLiveWithLive(live, &caller);
            WAIT_VERIFY(qobject_cast<VLMMainWindowController *>(session->mainWindowC()));
            auto *console = qobject_cast<VLMMainWindowController *>(session->mainWindowC());
            QCOMPARE(console->windowTitle(), live.title);
            WAIT_COMPARE(console->contentViewController()->startSequence().step(),
                         ConsoleStartSequence::Step::Connecting);
            QPointer<VLMMainWindowController> consoleGone(console);
            root.closeLiveConsole({});
            WAIT_VERIFY(!consoleGone);
        }

        const VLMLiveListCellModel over = firstByStatus.value(QStringLiteral("3"));
        session->launchLiveWithLive(over, &caller);
        WAIT_VERIFY(qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC()));
        auto *viewer = qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC());
        QCOMPARE(session->currentLiveID(), over.effectiveId());
        WAIT_COMPARE(viewer->videoArr().size(), 1);
        // The video the viewer plays is there to be fetched.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> video(network.get(QNetworkRequest(QUrl(viewer->videoArr().first().file))));
        WAIT_VERIFY(video->isFinished());
        QCOMPARE(video->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(video->readAll().size() > 1000);
        root.closeRecordingViewer({});
        WAIT_VERIFY(!session->liveHistoryWindowVC());

        for (const QString &refusal : {QStringLiteral("直播不存在"), QStringLiteral("当前版本不支持此直播类型"),
                                       QStringLiteral("直播答题没有录播哦")})
            QVERIFY2(!alerts.texts.contains(refusal), qPrintable(alerts.texts.join(QLatin1Char('|'))));
        m_session.setUsermodel(before);
        session->setAlertPresenter(nullptr);
    }

    // A web link (no calling screen) to a protected live: the password entry goes on the home window; with no home
    // window open the launch ends without signing up.
    void passwordWithoutCallingScreen()
    {
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        session->launchLiveWithID(QStringLiteral("522"), QString(), nullptr);
        QVERIFY(root.launcher().isPending());
        WAIT_VERIFY(!root.launcher().isPending());
        QVERIFY(!session->mainWindowC());
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/videosign")).isEmpty());
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The signed-in session handed to the application root.
    UserSession m_session;
};

QTEST_MAIN(TstAppLaunch)
#include "tst_app_launch.moc"
