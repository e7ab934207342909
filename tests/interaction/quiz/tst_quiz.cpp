// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The live quiz against the stand-in: a host runs a quiz set while two members answer (server clock 30 s ahead),
// a compere follows the host's records, and records forged by a viewer change nothing; the countdown banner holds
// the keyboard, and the host's own records come back however the server writes them.
#include "interaction/quiz/VLMAnswerDetailViewController.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"
#include "interaction/quiz/VLMQuizViews.h"

#include "core/api/NQAPIClient.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/Sheet.h"
#include "signalling/hub/VLMSocketManage.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinLives.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

using standin::StandinRoom;

namespace {

constexpr char kLive[] = "523";
constexpr char kRoom[] = "880523";

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TstQuiz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        // The quiz live gets a compere for the follower's part.
        TestSupport::setLiveField(m_standin, QLatin1String(kLive), QStringLiteral("comperes"),
                                  QJsonArray{QStringLiteral("10002")});
        PZSingleton *instance = PZSingleton::getInstance();
        instance->setAlertPresenter(&m_alerts);
        NQAPIClient::sharedInstance()->setSession(&m_session);
        m_demo = m_standin.data();
        m_session.setServerClientDifftime(30); // the server clock runs 30 s ahead
    }

    void cleanupTestCase() { NQAPIClient::sharedInstance()->setSession(nullptr); }

    void cleanup()
    {
        if (m_window) {
            m_window->contentViewController()->closeLive();
            WAIT_VERIFY(!m_window);
        }
        WAIT_COMPARE(StandinRoom::of(m_standin)->connectionCount(m_user), 0);
        StandinRoom::of(m_standin)->clearFrames();
        StandinRoom::of(m_standin)->setLayoutRewrite(nullptr);
        m_alerts.texts.clear();
        m_standin.data() = m_demo;
    }

    void hostRunsAQuestionWhileMembersAnswer()
    {
        open(QStringLiteral("10001"));
        VLMLiveAnswerViewController *quiz = m_window->contentViewController();
        WAIT_COMPARE(quiz->surveyArr().size(), 1);
        QCOMPARE(quiz->surveyArr().first().title, QStringLiteral("全科知识竞答"));

        // Answering closes and reopens for the room; the title always names what the next press does, from the
        // start on (answering counts as open until the room says otherwise).
        QCOMPARE(quiz->layout(), QStringLiteral("关闭所有答题"));
        QCOMPARE(quiz->openOrCloseBtn()->text(), QStringLiteral("关闭所有答题"));
        quiz->openOrCloseBtn()->click();
        QCOMPARE(quiz->openOrCloseBtn()->text(), QStringLiteral("重新开启答题"));
        WAIT_COMPARE(rawSent(QStringLiteral("10001")).size(), 1);
        QCOMPARE(rawSent(QStringLiteral("10001")).at(0),
                 object(R"({"layout":"livequestionend","send_user_id":"10001"})"));
        // Its own echo leaves the title as it is.
        TestSupport::quietWindow(200);
        QCOMPARE(quiz->layout(), QStringLiteral("重新开启答题"));
        quiz->openOrCloseBtn()->click();
        QCOMPARE(quiz->openOrCloseBtn()->text(), QStringLiteral("关闭所有答题"));
        WAIT_COMPARE(rawSent(QStringLiteral("10001")).size(), 2);
        QCOMPARE(rawSent(QStringLiteral("10001")).at(1), object(R"({"layout":"normal","send_user_id":"10001"})"));
        TestSupport::quietWindow(200);
        QCOMPARE(quiz->layout(), QStringLiteral("关闭所有答题"));
        StandinRoom::of(m_standin)->clearFrames();

        quiz->selectSurveyAt(0);
        VLMAnswerDetailViewController *screen = quiz->answerDetail();
        QVERIFY(screen);
        QVERIFY(PZSingleton::getInstance()->answerDetailVC() == screen);
        WAIT_COMPARE(screen->dataSource().size(), 3);
        QCOMPARE(screen->questionStatus(), 1);
        QCOMPARE(screen->progressLabel()->text(), QStringLiteral("1/3"));
        QVERIFY(!screen->lastBtn()->isEnabled() && screen->nextBtn()->isEnabled());
        QCOMPARE(screen->rows().first()->titleLabel()->text(), QStringLiteral("A:40-60"));

        for (int i = 0; i < 7; ++i)
            screen->reductionBtnClick();
        QCOMPARE(screen->time(), 3);
        const double before = QDateTime::currentSecsSinceEpoch() + 30;
        screen->pushQuestionBtnClick();
        QVERIFY(screen->pushView());
        WAIT_COMPARE(rawSent(QStringLiteral("10001")).size(), 1);
        const QJsonObject pushed = rawSent(QStringLiteral("10001")).first();
        QCOMPARE(pushed.value(QStringLiteral("layout")).toString(), QStringLiteral("livequestion"));
        const QJsonObject question = pushed.value(QStringLiteral("question")).toObject();
        QCOMPARE(question.value(QStringLiteral("current")).toInt(), 1);
        QCOMPARE(question.value(QStringLiteral("total")).toInt(), 3);
        QCOMPARE(question.value(QStringLiteral("validitytime")).toInt(), 3);
        QCOMPARE(question.value(QStringLiteral("tscore")).toObject(), object(R"({"yes":"10","no":"0"})"));
        // Sent on the server clock: between the click and now, the local second rounded either way.
        const double after = QDateTime::currentSecsSinceEpoch() + 30 + 1;
        const double sentAt = question.value(QStringLiteral("servertime")).toDouble();
        QVERIFY2(sentAt >= before && sentAt <= after, qPrintable(QString::number(sentAt - before)));

        // Two members answer, one right and one wrong.
        answer(QStringLiteral("10004"), QStringLiteral("60312"));
        answer(QStringLiteral("10005"), QStringLiteral("60311"));

        // The countdown ends: state 2, the step "1" goes out, the banner goes.
        WAIT_COMPARE(screen->questionStatus(), 2);
        WAIT_VERIFY(!screen->pushView());
        // Sent when the state changed; the stand-in has it once it has crossed the socket.
        WAIT_VERIFY(rawSent(QStringLiteral("10001"))
                        .contains(object(R"({"layout":"normal","send_user_id":"10001","current_step":"1"})")));
        // The statistics went out at once and go on every 4 s, and match the answers given.
        WAIT_VERIFY(statisticsRequests() >= 2);
        WAIT_COMPARE(screen->rows().at(1)->progressLabel()->text(), QStringLiteral("1 \n  50 %"));
        QCOMPARE(screen->rows().at(1)->titleLabel()->text(), QStringLiteral("B:60-100"));
        QVERIFY(screen->rows().at(1)->rightMark()->isVisibleTo(screen->rows().at(1)));
        QVERIFY(!screen->rows().at(2)->rightMark()->isVisibleTo(screen->rows().at(2)));
        QCOMPARE(screen->rows().at(2)->progressLabel()->text(), QStringLiteral("0 \n  0 %"));

        // The result with each option's share; the question counts from 0 here.
        screen->pushAnswerBtnClick();
        QCOMPARE(screen->questionStatus(), 3);
        QCOMPARE(screen->pushAnswerBtn()->text(), QStringLiteral("关闭题目"));
        WAIT_VERIFY(lastRaw().value(QStringLiteral("layout")) == QStringLiteral("livequestionresult"));
        const QJsonObject result = lastRaw().value(QStringLiteral("question")).toObject();
        QCOMPARE(result.value(QStringLiteral("current")).toInt(), 0);
        QCOMPARE(result.value(QStringLiteral("result")).toInt(), 1);
        QStringList ratios;
        for (const QJsonValue &o : result.value(QStringLiteral("options")).toArray())
            ratios << o[QStringLiteral("ratio")].toString() + QLatin1Char('/')
                          + QString::number(o[QStringLiteral("isrightkey")].toInt());
        QCOMPARE(ratios, (QStringList{QStringLiteral("50/0"), QStringLiteral("50/1"), QStringLiteral("0/0")}));
        TestSupport::quietWindow(300); // its echo comes back and changes nothing
        QCOMPARE(screen->questionStatus(), 3);
        QVERIFY(screen->statisticsRunning());

        // Closing the result: step "2", state 1, the statistics go on.
        screen->pushAnswerBtnClick();
        QCOMPARE(screen->questionStatus(), 1);
        WAIT_COMPARE(lastRaw(), object(R"({"layout":"normal","send_user_id":"10001","current_step":"2"})"));
        QVERIFY(screen->statisticsRunning());

        // Moving on in state 1 needs no confirmation and stops the statistics.
        screen->nextBtnClick();
        QCOMPARE(screen->index(), 1);
        QVERIFY(!screen->statisticsRunning());
        QCOMPARE(screen->rows().first()->progressLabel()->text(), QString());

        // The rest of the set: a multiple-choice question whose shares add up to more than 100, then one nobody
        // answers.
        const QStringList expected{QStringLiteral("100/1,50/1,0/0"), QStringLiteral("0/0,0/1")};
        for (int i = 1; i <= 2; ++i) {
            StandinRoom::of(m_standin)->clearFrames();
            screen->pushQuestionBtnClick();
            WAIT_VERIFY(lastRaw().value(QStringLiteral("layout")) == QStringLiteral("livequestion"));
            QCOMPARE(lastRaw()[QStringLiteral("question")][QStringLiteral("current")].toInt(), i + 1);
            if (i == 1) {
                answer(QStringLiteral("10004"), QStringLiteral("60321,60322"), "6032");
                answer(QStringLiteral("10005"), QStringLiteral("60321"), "6032");
            }
            WAIT_COMPARE(screen->questionStatus(), 2);
            if (i == 1)
                WAIT_VERIFY(screen->rows().first()->progressLabel()->text().startsWith(QLatin1Char('2')));
            screen->pushAnswerBtnClick();
            WAIT_VERIFY(lastRaw().value(QStringLiteral("layout")) == QStringLiteral("livequestionresult"));
            const QJsonObject result = lastRaw()[QStringLiteral("question")].toObject();
            QCOMPARE(result[QStringLiteral("current")].toInt(), i);
            QStringList shares;
            for (const QJsonValue &o : result[QStringLiteral("options")].toArray())
                shares << o[QStringLiteral("ratio")].toString() + QLatin1Char('/')
                              + QString::number(o[QStringLiteral("isrightkey")].toInt());
            QCOMPARE(shares.join(QLatin1Char(',')), expected.at(i - 1));
            screen->pushAnswerBtnClick();
            QCOMPARE(screen->questionStatus(), 1);
            if (i == 1)
                screen->nextBtnClick();
        }
        QVERIFY(!screen->nextBtn()->isEnabled());

        // The online count: the host alone.
        QCOMPARE(quiz->onlineCount(), 1);
        QCOMPARE(screen->onlineLabel()->text(), QStringLiteral("在线人数:1"));
    }

    void aControlThatCannotBeSentKeepsItsState()
    {
        VLMAnswerDetailViewController *screen = openScreen(3);
        QVERIFY(screen);
        VLMLiveAnswerViewController *quiz = m_window->contentViewController();
        // The room connection goes away.
        quiz->hub().closeConnection();
        screen->pushQuestionBtnClick();
        QVERIFY(!screen->pushView());
        QCOMPARE(screen->questionStatus(), 1);
        quiz->openOrCloseBtnClick();
        QCOMPARE(quiz->layout(), QStringLiteral("关闭所有答题"));
    }

    // While the countdown banner stands, keys do nothing to the screen under it: Space and Return press no button
    // (no second push), Tab reaches none, Escape does not leave.
    void theBannerTakesTheKeys()
    {
        VLMAnswerDetailViewController *screen = openScreen(3);
        QVERIFY(screen);
        // The host presses the push button: it holds the keyboard until the banner takes it.
        screen->pushQuestionBtn()->setFocus();
        QCOMPARE(screen->focusWidget(), screen->pushQuestionBtn());
        screen->pushQuestionBtn()->click();
        QPointer<VLMPushView> banner(screen->pushView());
        QVERIFY(banner);
        WAIT_COMPARE(pushes(), 1);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Escape}) {
            QWidget *keyboard = screen->focusWidget();
            QVERIFY(keyboard);
            QTest::keyClick(keyboard, key);
        }
        TestSupport::quietWindow(300);
        QCOMPARE(pushes(), 1);
        QCOMPARE(m_window->contentViewController()->answerDetail(), screen);
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->pushView(), banner.data());
        QVERIFY(banner->running());
        QCOMPARE(screen->questionStatus(), 1);
    }

    // A server that writes the records out anew (numbers as texts, a field of its own) still sends back the
    // host's own records: they are known by who sent them and the question they name, not by their bytes.
    void ownRecordsAreKnownHoweverTheServerWritesThem()
    {
        VLMAnswerDetailViewController *screen = openScreen(3);
        QVERIFY(screen);
        StandinRoom *room = StandinRoom::of(m_standin);
        room->setLayoutRewrite([](const QJsonObject &record) {
            QJsonObject rewritten = textified(record).toObject();
            rewritten.insert(QStringLiteral("relayed_at"), QStringLiteral("2026-11-20 20:00:00"));
            return rewritten;
        });
        screen->pushQuestionBtnClick();
        QPointer<VLMPushView> banner(screen->pushView());
        QVERIFY(banner);
        WAIT_COMPARE(statisticsRequests(), 1);
        // Another record of the host, for another question, is applied; its echo came after the own one.
        room->injectAs(QStringLiteral("10001"), push(resultRecord("10001", "6032")));
        WAIT_COMPARE(screen->index(), 1);
        QCOMPARE(screen->questionStatus(), 3);
        // The own question was not taken up again: its banner is the one of the push.
        QVERIFY(banner);
        QCOMPARE(screen->pushView(), banner.data());
        QCOMPARE(pushes(), 1);
    }

    void compereFollowsTheHostAndIgnoresForgedRecords()
    {
        open(QStringLiteral("10002"));
        VLMLiveAnswerViewController *quiz = m_window->contentViewController();
        WAIT_COMPARE(quiz->surveyArr().size(), 1);
        StandinRoom *room = StandinRoom::of(m_standin);

        // A viewer's forged records open nothing and change no button.
        room->injectAs(QStringLiteral("10005"), push(questionRecord("10005", "6031", 0, 30)));
        room->injectAs(QStringLiteral("10005"), push(object(R"({"layout":"livequestionend","send_user_id":"10005"})")));
        // Even one that names the host as its sender.
        room->injectAs(QStringLiteral("10005"), push(questionRecord("10001", "6031", 0, 30)));
        TestSupport::quietWindow(500);
        QVERIFY(!quiz->answerDetail());
        QCOMPARE(quiz->layout(), QStringLiteral("关闭所有答题"));

        // The host pushes the second question, sent 5 s ago on the server clock with 20 s to answer.
        room->injectAs(QStringLiteral("10001"), push(questionRecord("10001", "6032", 5, 20)));
        WAIT_VERIFY(quiz->answerDetail());
        VLMAnswerDetailViewController *screen = quiz->answerDetail();
        WAIT_COMPARE(screen->index(), 1);
        WAIT_VERIFY(screen->pushView());
        QVERIFY(screen->time() >= 13 && screen->time() <= 15);
        QCOMPARE(screen->questionStatus(), 1);

        // A record from far in the future cannot cover the screen for longer than its answering time.
        room->injectAs(QStringLiteral("10001"), push(questionRecord("10001", "6033", -100000, 20)));
        WAIT_COMPARE(screen->index(), 2);
        QCOMPARE(screen->time(), 20);

        // A viewer's forged result changes nothing; the host's does, and its step 2 (a number) returns to state 1.
        room->injectAs(QStringLiteral("10005"), push(resultRecord("10005", "6031")));
        TestSupport::quietWindow(300);
        QCOMPARE(screen->index(), 2);
        QCOMPARE(screen->questionStatus(), 1);
        room->injectAs(QStringLiteral("10001"), push(resultRecord("10001", "6031")));
        WAIT_COMPARE(screen->questionStatus(), 3);
        QCOMPARE(screen->index(), 0);
        room->injectAs(QStringLiteral("10001"),
                       push(object(R"({"layout":"normal","send_user_id":10001,"current_step":2})")));
        WAIT_COMPARE(screen->questionStatus(), 1);
        room->injectAs(QStringLiteral("10001"),
                       push(object(R"({"layout":"normal","send_user_id":"10001","current_step":"1"})")));
        WAIT_COMPARE(screen->questionStatus(), 2);
    }

    void leavingAndSwitchingAskFirst()
    {
        VLMAnswerDetailViewController *screen = openScreen(3);
        QVERIFY(screen);
        // Answering time over (as another host's record says): switching asks first.
        StandinRoom::of(m_standin)->injectAs(
            QStringLiteral("10001"), push(object(R"({"layout":"normal","send_user_id":"10001","current_step":"1"})")));
        WAIT_COMPARE(screen->questionStatus(), 2);
        StandinRoom::of(m_standin)->clearFrames();
        screen->nextBtnClick();
        answerSheet(QStringLiteral("切换题目会立即结束用户当前答题"), QStringLiteral("取消"));
        QCOMPARE(screen->index(), 0);
        QCOMPARE(screen->questionStatus(), 2);
        screen->nextBtnClick();
        answerSheet(QStringLiteral("切换题目会立即结束用户当前答题"), QStringLiteral("确定"));
        QCOMPARE(screen->index(), 1);
        QCOMPARE(screen->questionStatus(), 1);
        WAIT_COMPARE(lastRaw(), object(R"({"layout":"normal","send_user_id":"10001","current_step":"0"})"));

        // Closing the window asks; "取消" keeps the quiz, "确定" ends it with its question screen and room.
        QPointer<VLMAnswerDetailViewController> screenGone(screen);
        m_window->close();
        answerSheet(QStringLiteral("您确定要退出直播答题?"), QStringLiteral("取消"));
        QVERIFY(m_window && m_window->isVisible());
        m_window->close();
        answerSheet(QStringLiteral("您确定要退出直播答题?"), QStringLiteral("确定"));
        WAIT_VERIFY(!m_window);
        WAIT_VERIFY(!screenGone);
        QVERIFY(!PZSingleton::getInstance()->answerDetailVC() && !PZSingleton::getInstance()->liveAnswerVC());
        QVERIFY(m_live->currentLiveID().isEmpty());
    }

    void aSetWithoutQuestionsOffersNoControls()
    {
        QJsonArray surveys = m_standin.data().value(QStringLiteral("surveys")).toArray();
        for (qsizetype i = 0; i < surveys.size(); ++i) {
            QJsonObject s = surveys.at(i).toObject();
            s.insert(QStringLiteral("questions"), QJsonArray());
            surveys.replace(i, s);
        }
        m_standin.data().insert(QStringLiteral("surveys"), surveys);
        VLMAnswerDetailViewController *screen = openScreen(0);
        QVERIFY(screen);
        QCOMPARE(screen->progressLabel()->text(), QStringLiteral("0/0"));
        for (QPushButton *b :
             {screen->pushQuestionBtn(), screen->pushAnswerBtn(), screen->lastBtn(), screen->nextBtn()})
            QVERIFY(!b->isEnabled());
        screen->pushQuestionBtnClick();
        QVERIFY(!screen->pushView());
    }

    // The room's alert goes on the quiz window and with it: when the window closes under the open alert (as the
    // switch to another account closes it), nothing is left to answer for the room that is gone.
    void roomAlertGoesWithItsWindow()
    {
        SheetAlertPresenter sheets;
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        const auto restore = qScopeGuard([this] { PZSingleton::getInstance()->setAlertPresenter(&m_alerts); });
        open(QStringLiteral("10001"));
        StandinRoom::of(m_standin)->kick(m_user, QStringLiteral("您已被移出房间"));
        QPointer<QMessageBox> sheet;
        WAIT_VERIFY((sheet = roomAlert(QStringLiteral("您已被移出房间"))));

        m_window->contentViewController()->closeLive();
        WAIT_VERIFY(!m_window);
        const bool outlived = sheet;
        if (sheet) { // "确定"
            sheet->buttons().constFirst()->click();
            TestSupport::quietWindow(100);
        }
        QVERIFY(!outlived);
    }

    void othersAreSentAway()
    {
        openWindow(QStringLiteral("10005"));
        // The alert is answered at once: the window closes without a room connection.
        WAIT_VERIFY(!m_window);
        QVERIFY(m_alerts.texts.contains(QStringLiteral("请使用微信小程序进入")));
        QCOMPARE(StandinRoom::of(m_standin)->connectionCount(m_user), 0);
    }

private:
    // Opens the quiz window of the live as the user, as the launch does.
    void openWindow(const QString &userId)
    {
        m_user = userId;
        TestSupport::signInAs(m_standin, m_session, userId);
        PZSingleton *instance = PZSingleton::getInstance();
        m_live = &m_liveContext;
        m_live->setCurrentLiveID(QLatin1String(kLive));
        m_window = new VLMLiveAnswerWindowController(m_session, *m_live);
        instance->setLiveAnswerWindowVC(m_window.data());
        m_window->show();
        m_window->contentViewController()->viewDidLoad();
    }
    // Opens the window and waits until it is in the room.
    void open(const QString &userId)
    {
        openWindow(userId);
        WAIT_VERIFY(!m_window->contentViewController()->hub().roomID().isEmpty()
                    && m_window->contentViewController()->onlineCount() > 0);
    }

    // Answers the open confirmation sheet with the text by pressing the button.
    void answerSheet(const QString &text, const QString &button)
    {
        QMessageBox *sheet = nullptr;
        WAIT_VERIFY((sheet = openSheet(text)));
        for (QAbstractButton *b : sheet->buttons())
            if (b->text() == button)
                b->click();
        WAIT_VERIFY(!openSheet(text));
    }
    // The room's open alert with the text.
    static QMessageBox *roomAlert(const QString &text)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->text() == text && box->isVisible())
                return box;
        return nullptr;
    }
    QMessageBox *openSheet(const QString &text) const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QMessageBox *box : w->findChildren<QMessageBox *>())
                if (box->informativeText() == text && box->isVisible())
                    return box;
        return nullptr;
    }

    // The host's question screen on the live's quiz set, once its questions have loaded.
    VLMAnswerDetailViewController *openScreen(qsizetype questions)
    {
        open(QStringLiteral("10001"));
        VLMLiveAnswerViewController *quiz = m_window->contentViewController();
        if (!QTest::qWaitFor([&] { return quiz->surveyArr().size() == 1; }, TestSupport::timeoutMs()))
            return nullptr;
        quiz->selectSurveyAt(0);
        VLMAnswerDetailViewController *screen = quiz->answerDetail();
        if (!screen
            || !QTest::qWaitFor(
                [&] {
                    return screen->dataSource().size() == questions
                           && screen->progressLabel()->text().endsWith(QString::number(questions));
                },
                TestSupport::timeoutMs()))
            return nullptr;
        return screen;
    }

    // The raw records the member pushed, oldest first.
    QList<QJsonObject> rawSent(const QString &uasid) const
    {
        QList<QJsonObject> out;
        for (const auto &f : StandinRoom::of(m_standin)->framesOf(uasid, QStringLiteral("push_layout_sync")))
            out << f.object.value(QStringLiteral("params")).toObject().value(QStringLiteral("raw")).toObject();
        return out;
    }
    QJsonObject lastRaw() const
    {
        const auto sent = rawSent(m_user);
        return sent.isEmpty() ? QJsonObject() : sent.last();
    }
    // The questions the member pushed.
    qsizetype pushes() const
    {
        qsizetype n = 0;
        for (const QJsonObject &raw : rawSent(m_user))
            n += raw.value(QStringLiteral("layout")).toString() == QLatin1String("livequestion");
        return n;
    }
    qsizetype statisticsRequests() const
    {
        return StandinRoom::of(m_standin)->framesOf(m_user, QStringLiteral("pull_live_survey_statistics")).size();
    }

    // Every number of the value written as text.
    static QJsonValue textified(const QJsonValue &value)
    {
        if (value.isDouble())
            return QString::number(value.toDouble(), 'f', 0);
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue &v : value.toArray())
                out.append(textified(v));
            return out;
        }
        if (value.isObject()) {
            QJsonObject out;
            const QJsonObject in = value.toObject();
            for (auto it = in.begin(); it != in.end(); ++it)
                out.insert(it.key(), textified(it.value()));
            return out;
        }
        return value;
    }
    static QJsonObject push(const QJsonObject &raw)
    {
        return {{QStringLiteral("action"), QStringLiteral("push_layout_sync")},
                {QStringLiteral("type"), QStringLiteral("room")},
                {QStringLiteral("room_id"), QLatin1String(kRoom)},
                {QStringLiteral("params"), QJsonObject{{QStringLiteral("raw"), raw}}}};
    }
    // A pushed question, sent `ago` seconds before now on the server clock (30 s ahead of this one).
    static QJsonObject questionRecord(const char *sender, const char *questionId, double ago, int validity)
    {
        const double serverNow = QDateTime::currentMSecsSinceEpoch() / 1000.0 + 30;
        return {{QStringLiteral("layout"), QStringLiteral("livequestion")},
                {QStringLiteral("send_user_id"), QLatin1String(sender)},
                {QStringLiteral("question"), QJsonObject{{QStringLiteral("survey_id"), QStringLiteral("603")},
                                                         {QStringLiteral("question_id"), QLatin1String(questionId)},
                                                         {QStringLiteral("validitytime"), validity},
                                                         {QStringLiteral("servertime"), serverNow - ago}}}};
    }
    static QJsonObject resultRecord(const char *sender, const char *questionId)
    {
        return {{QStringLiteral("layout"), QStringLiteral("livequestionresult")},
                {QStringLiteral("send_user_id"), QLatin1String(sender)},
                {QStringLiteral("question"), QJsonObject{{QStringLiteral("survey_id"), 603},
                                                         {QStringLiteral("question_id"), QLatin1String(questionId)},
                                                         {QStringLiteral("result"), 1}}}};
    }

    // A member answers a question of the set through the API, as the audience's devices do.
    void answer(const QString &userId, const QString &optionIds, const char *questionId = "6031")
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("accesstoken"), m_standin.issueTokens(userId).access);
        form.addQueryItem(QStringLiteral("type"), QStringLiteral("1"));
        form.addQueryItem(QStringLiteral("model_id"), QLatin1String(kLive));
        form.addQueryItem(QStringLiteral("survey_id"), QStringLiteral("603"));
        const QJsonArray answers{
            QJsonObject{{QStringLiteral("answer"), QJsonArray::fromStringList(optionIds.split(QLatin1Char(',')))},
                        {QStringLiteral("qid"), QLatin1String(questionId)}}};
        form.addQueryItem(QStringLiteral("answers"),
                          QString::fromUtf8(QJsonDocument(answers).toJson(QJsonDocument::Compact)));
        QNetworkRequest request(QUrl(m_standin.baseUrl() + QStringLiteral("/api/v2/submitanswers")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = m_network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        WAIT_VERIFY(reply->isFinished());
        QCOMPARE(object(reply->readAll()).value(QStringLiteral("code")).toInt(), 200);
        reply->deleteLater();
    }

    mutable standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LiveContext m_liveContext;
    LiveContext *m_live = nullptr;
    QJsonObject m_demo;
    QNetworkAccessManager m_network;
    QPointer<VLMLiveAnswerWindowController> m_window;
    QString m_user;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstQuiz)
#include "tst_quiz.moc"
