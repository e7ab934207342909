// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Surveys over the console against the stand-in: a viewer answers a survey (a required answer missing, then in
// full), answering outside the answering time is refused, the host publishes and withdraws (a refused publish puts
// the row back), and every list follows the room's survey changes from the host or a compere only.
#include "interaction/surveys/VLMSurveyAnswerViews.h"
#include "interaction/surveys/VLMSurveyController.h"
#include "interaction/surveys/VLMSurveyListController.h"

#include "console/VLMMainViewController.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/QDNumberField.h"
#include "signalling/hub/VLMSocketManage.h"

#include "../../signalling/common/RoomDemoLive.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using standin::StandinRoom;

namespace {

using roomtest::kRoomId; // demo live 501

QStringList idsOf(const QList<VLMSurveyModel> &surveys)
{
    QStringList ids;
    for (const VLMSurveyModel &s : surveys)
        ids << s._id + QLatin1Char(s.published() ? '+' : '-');
    return ids;
}

} // namespace

class TstSurveys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_demo = m_standin.data();
        PZSingleton *instance = PZSingleton::getInstance();
        instance->setAlertPresenter(&m_alerts);
        // The room hub still reads the user from the session put in place (as the API client does, handed none).
        instance->setSession(&m_session);
    }

    void cleanupTestCase() { PZSingleton::getInstance()->setSession(nullptr); }

    void init()
    {
        m_standin.data() = m_demo;
        m_standin.http().clearFaults();
        m_standin.http().clearRequests();
    }

    void cleanup()
    {
        m_alerts.texts.clear();
        for (OverlayPanel *panel : m_console.findChildren<OverlayPanel *>(Qt::FindDirectChildrenOnly))
            delete panel;
        delete m_main; // its room hub goes with it
        StandinRoom::of(m_standin)->clearFrames();
    }

    void viewerAnswersARequiredSurvey()
    {
        logInAs(QStringLiteral("10005"));
        VLMSurveyListController *list =
            VLMSurveyListController::addSurveyList(&m_console, VLMRoomRequests::none(), m_session, m_live);
        WAIT_COMPARE(idsOf(list->dataSource()), QStringList{QStringLiteral("601+")});
        QCOMPARE(m_standin.http()
                     .requestsFor(QStringLiteral("/api/v2/getsurveylist"))
                     .first()
                     .param(QStringLiteral("is_show")),
                 QStringLiteral("1"));
        QVERIFY(list->cellAt(0)->releaseBtn()->isHidden());

        // Choosing the survey removes the list and opens the form over the console.
        QPointer<VLMSurveyListController> gone(list);
        list->selectRow(0);
        QVERIFY(!list->isVisible());
        WAIT_VERIFY(!gone);
        QPointer<VLMSurveyController> form = m_console.findChild<VLMSurveyController *>();
        QVERIFY(form);
        WAIT_COMPARE(form->dataSource().size(), 4);
        QCOMPARE(form->countLabel()->text(), QStringLiteral("1/4"));
        QVERIFY(!form->lastBtn()->isEnabled() && form->nextBtn()->isEnabled());
        QVERIFY(!form->submitBtn()->isHidden());

        // Nothing answered: the first required question is named and nothing is sent.
        form->submitBtnClick();
        QCOMPARE(lastSheet(), QStringLiteral("第1是必答题，请作答"));

        // Single choice: a second click moves the choice; clicking the chosen option keeps it.
        form->selectView()->selectRow(0);
        form->selectView()->selectRow(1);
        form->selectView()->selectRow(1);
        QCOMPARE(*form->dataSource().at(0).myAnswer, QStringList{QStringLiteral("60112")});
        QCOMPARE(form->dataSource().at(0).options.at(0).isSelect, QStringLiteral("0"));
        // Multiple choice in the order chosen; a second click takes one out.
        form->nextBtnClick();
        form->selectView()->selectRow(2);
        form->selectView()->selectRow(0);
        QCOMPARE(*form->dataSource().at(1).myAnswer, (QStringList{QStringLiteral("60123"), QStringLiteral("60121")}));
        form->selectView()->selectRow(2);
        QCOMPARE(*form->dataSource().at(1).myAnswer, QStringList{QStringLiteral("60121")});
        // Text typed and deleted again leaves the question unanswered.
        form->nextBtnClick();
        form->nextBtnClick();
        QVERIFY(!form->nextBtn()->isEnabled());
        QVERIFY(!form->qaView()->isHidden());
        form->qaView()->textView()->setPlainText(QStringLiteral("好"));
        form->qaView()->textView()->setPlainText(QString());
        QVERIFY(!form->dataSource().at(3).answered());

        form->submitBtnClick();
        QCOMPARE(lastSheet(), QStringLiteral("第3是必答题，请作答"));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v2/submitanswers")).isEmpty());

        // Back to the number question: the answers given are still there.
        form->lastBtnClick();
        QVERIFY(!form->fullNumberView()->isHidden());
        form->fullNumberView()->numberField()->setText(QStringLiteral("12"));
        form->lastBtnClick();
        QCOMPARE(form->selectView()->tableView()->count(), 3);

        form->submitBtnClick();
        WAIT_VERIFY(!form);
        const auto sent = m_standin.http().requestsFor(QStringLiteral("/api/v2/submitanswers"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("model_id")), QStringLiteral("501"));
        const QJsonObject kept = m_standin.data().value(QStringLiteral("survey_answers")).toArray().first().toObject();
        QCOMPARE(kept.value(QStringLiteral("answers")).toObject(),
                 QJsonDocument::fromJson(R"({"6011":["60112"],"6012":["60121"],"6013":["12"]})").object());
    }

    void answeringOutsideTheTimeIsRefused_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal");
        const QString before = QStringLiteral("2020-01-01 00:00:00");
        const QString after = QStringLiteral("2999-01-01 00:00:00");
        QTest::newRow("no limit") << "0" << after << before << QString();
        QTest::newRow("empty limit") << "" << after << before << QString();
        QTest::newRow("inside") << "1" << before << after << QString();
        QTest::newRow("ended") << "1" << before << before << "答题时间已结束";
        QTest::newRow("not yet") << "1" << after << after << "答题时间还没开始，答题开始时间：2999-01-01 00:00:00";
        QTest::newRow("no start") << "1"
                                  << "" << after << QString();
        QTest::newRow("end not a time") << "1" << before << "soon"
                                        << "答题时间已结束";
    }

    void answeringOutsideTheTimeIsRefused()
    {
        QFETCH(QString, limit);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, refusal);
        VLMSurveyModel survey;
        survey.has_time_limit = limit;
        survey.start_time = start;
        survey.end_time = end;
        QCOMPARE(VLMSurveyController::timeRefusal(survey, QDateTime::currentSecsSinceEpoch()).value_or(QString()),
                 refusal);
    }

    void answeringAfterTheEndIsRefusedByFormAndServer()
    {
        logInAs(QStringLiteral("10005"));
        VLMSurveyModel ended;
        ended._id = QStringLiteral("602");
        ended.has_time_limit = QStringLiteral("1");
        ended.start_time = QStringLiteral("2020-01-01 00:00:00");
        ended.end_time = QStringLiteral("2020-01-02 00:00:00");
        QPointer<VLMSurveyController> form = VLMSurveyController::addSurveyWith(&m_console, ended, m_session, m_live);
        WAIT_COMPARE(form->dataSource().size(), 1);
        form->selectView()->selectRow(0);
        form->submitBtnClick();
        QCOMPARE(lastSheet(), QStringLiteral("答题时间已结束"));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v2/submitanswers")).isEmpty());
        // A form that thinks the time is open (the server's clock decides): the server refuses, the form stays.
        m_alerts.texts.clear();
        VLMSurveyModel openSurvey;
        openSurvey._id = QStringLiteral("602");
        form->setSurvey(openSurvey);
        form->submitBtnClick();
        WAIT_COMPARE(lastSheet(), QStringLiteral("答题时间已结束"));
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v2/submitanswers")).size(), 1);
        QVERIFY(form);
        QVERIFY(form->dataSource().first().answered());
    }

    void hostPublishesAndWithdraws()
    {
        logInAs(QStringLiteral("10001"), true);
        VLMSurveyListController *list =
            VLMSurveyListController::addSurveyList(m_main, m_main->hub(), m_session, m_main->liveContext());
        WAIT_COMPARE(idsOf(list->dataSource()), (QStringList{QStringLiteral("601+"), QStringLiteral("602-")}));
        QVERIFY(!m_standin.http()
                     .requestsFor(QStringLiteral("/api/v2/getsurveylist"))
                     .first()
                     .has(QStringLiteral("is_show")));
        QCOMPARE(list->cellAt(1)->releaseBtn()->text(), QStringLiteral("发布"));
        QCOMPARE(list->cellAt(0)->releaseBtn()->text(), QStringLiteral("取消发布"));

        // Publishing broadcasts every published survey, not only the changed one.
        list->cellAt(1)->releaseBtnClick();
        QCOMPARE(list->cellAt(1)->releaseBtn()->text(), QStringLiteral("取消发布"));
        WAIT_COMPARE(surveyChanges().size(), 1);
        QCOMPARE(itemIds(surveyChanges().last()), (QStringList{QStringLiteral("601:1"), QStringLiteral("602:1")}));
        // Withdrawing both: the last change is an empty list.
        list->cellAt(0)->releaseBtnClick();
        WAIT_COMPARE(surveyChanges().size(), 2);
        list->cellAt(1)->releaseBtnClick();
        WAIT_COMPARE(surveyChanges().size(), 3);
        QCOMPARE(itemIds(surveyChanges().last()), QStringList());

        // A publish the server refuses puts the row back and tells the room nothing.
        standin::Fault refused;
        refused.code = 403;
        refused.message = QStringLiteral("没有权限");
        m_standin.http().addFault(QStringLiteral("/api/v2/editsurveyisshow"), refused);
        list->cellAt(0)->releaseBtnClick();
        WAIT_COMPARE(lastSheet(), QStringLiteral("没有权限"));
        QCOMPARE(idsOf(list->dataSource()), (QStringList{QStringLiteral("601-"), QStringLiteral("602-")}));
        QCOMPARE(list->cellAt(0)->releaseBtn()->text(), QStringLiteral("发布"));
        TestSupport::quietWindow(200);
        QCOMPARE(surveyChanges().size(), 3);

        // Changes from the room: a viewer's forged one is ignored, a compere's marks exactly its items.
        injectChange(QStringLiteral("10004"), R"([{"id":601,"is_show":"1"}])");
        injectChange(QStringLiteral("10002"), R"([{"id":602,"is_show":"1"}])");
        WAIT_COMPARE(idsOf(list->dataSource()), (QStringList{QStringLiteral("601-"), QStringLiteral("602+")}));
    }

    void viewerListFollowsTheHost()
    {
        logInAs(QStringLiteral("10005"), true);
        VLMSurveyListController *list =
            VLMSurveyListController::addSurveyList(m_main, m_main->hub(), m_session, m_main->liveContext());
        WAIT_COMPARE(idsOf(list->dataSource()), QStringList{QStringLiteral("601+")});
        injectChange(QStringLiteral("10004"), R"([])");
        injectChange(QStringLiteral("10001"),
                     R"([{"id":"602","title":"会后反馈","is_show":"1"},{"id":601,"is_show":"1"}])");
        WAIT_COMPARE(idsOf(list->dataSource()), (QStringList{QStringLiteral("602+"), QStringLiteral("601+")}));
        QCOMPARE(list->cellAt(0)->titleLabel()->text(), QStringLiteral("会后反馈"));
        // Once the list is gone, changes go nowhere.
        QPointer<VLMSurveyListController> gone(list);
        list->removeFromParent();
        WAIT_VERIFY(!gone);
        injectChange(QStringLiteral("10001"), R"([])");
        TestSupport::quietWindow(200);
    }

private:
    // Logs in; with `inRoom` the console is a live console in the live's room, the hub's delegate.
    void logInAs(const QString &userId, bool inRoom = false)
    {
        TestSupport::signInAs(m_standin, m_session, userId);
        const auto enter = [&userId](LiveContext &live) {
            live.setLiveInfo(roomtest::demoLive(true), userId);
            live.setSelfIsHost(userId == QLatin1String("10001"));
            live.setIsCompere(userId == QLatin1String("10002"));
        };
        if (!inRoom) {
            enter(m_live);
            return;
        }
        m_main = new VLMMainViewController(m_session, nullptr);
        enter(m_main->liveContext());
        m_main->resize(800, 600);
        VLMSocketManage *hub = &m_main->hub();
        hub->setDelegate(m_main);
        hub->initSocket();
        WAIT_VERIFY(hub->socketIsConnected());
        QCOMPARE(hub->joinRoomWithID(QLatin1String(kRoomId)), RoomSend::Written);
        // The layout is asked for once the join's answer is in.
        WAIT_VERIFY(!StandinRoom::of(m_standin)->framesOf(userId, QStringLiteral("pull_layout_sync")).isEmpty());
        QTest::qWait(100);
    }

    QString lastSheet() const { return m_alerts.last(); }

    QList<QJsonArray> surveyChanges() const
    {
        QList<QJsonArray> out;
        for (const auto &f :
             StandinRoom::of(m_standin)->framesOf(QStringLiteral("10001"), QStringLiteral("send_to_all_room_member"))) {
            const QJsonObject raw = f.object[QStringLiteral("params")][QStringLiteral("raw")].toObject();
            if (raw.value(QStringLiteral("cmd")).toInt() == 3006)
                out << raw.value(QStringLiteral("items")).toArray();
        }
        return out;
    }

    static QStringList itemIds(const QJsonArray &items)
    {
        QStringList ids;
        for (const QJsonValue &item : items)
            ids << item[QStringLiteral("id")].toVariant().toString() + QLatin1Char(':')
                       + item[QStringLiteral("is_show")].toString();
        return ids;
    }

    void injectChange(const QString &from, const char *items)
    {
        const QJsonObject frame{
            {QStringLiteral("action"), QStringLiteral("send_to_all_room_member")},
            {QStringLiteral("type"), QStringLiteral("room")},
            {QStringLiteral("room_id"), QLatin1String(kRoomId)},
            {QStringLiteral("params"),
             QJsonObject{{QStringLiteral("raw"),
                          QJsonObject{{QStringLiteral("cmd"), 3006},
                                      {QStringLiteral("items"), QJsonDocument::fromJson(items).array()}}}}}};
        StandinRoom::of(m_standin)->injectAs(from, frame);
    }

    mutable standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LiveContext m_live;
    QJsonObject m_demo;
    QWidget m_console;
    QPointer<VLMMainViewController> m_main;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstSurveys)
#include "tst_surveys.moc"
