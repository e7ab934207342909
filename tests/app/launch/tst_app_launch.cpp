// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Lives opened the one way, through the session's launch operation and the composition root, against the stand-in:
// the console starts in its window, a second live is refused while it is open, closing it frees the rule, and the
// quiz window and the recording viewer open by the live's push type and status.
#include "app/AppRoot.h"
#include "console/VLMMainWindowController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "core/session/PZSingleton.h"

#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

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
        PZSingleton *session = PZSingleton::getInstance();
        session->setAccesstoken(m_standin.issueTokens(QStringLiteral("10001")).access);
        UserModel user;
        user.user_id = QStringLiteral("10001");
        session->setUsermodel(user);
    }

    void opensByTypeAndStatus()
    {
        AppRoot root;
        RecordingAlerts alerts;
        PZSingleton *session = PZSingleton::getInstance();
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

    // A web link (no calling screen) to a protected live: the password entry goes on the home window; with no home
    // window open the launch ends without signing up.
    void passwordWithoutCallingScreen()
    {
        AppRoot root;
        PZSingleton *session = PZSingleton::getInstance();
        session->launchLiveWithID(QStringLiteral("522"), QString(), nullptr);
        QVERIFY(root.launcher().isPending());
        WAIT_VERIFY(!root.launcher().isPending());
        QVERIFY(!session->mainWindowC());
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/videosign")).isEmpty());
    }

private:
    standin::Standin m_standin;
};

QTEST_MAIN(TstAppLaunch)
#include "tst_app_launch.moc"
