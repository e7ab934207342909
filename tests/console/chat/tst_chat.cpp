// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The chat pane on the stand-in's room: who may send, a text that could not be sent (its error line keeping the
// list's end in view), history requests at the top (once per page, only `reverse` on an empty pane, given up when
// unanswered), the order of older pages, the newest page after a rejoin filled in by message id, and a message of
// megabytes shown cut while the pane's list keeps it whole.
#include "console/chat/VLMChatViewController.h"

#include "RecordingAlerts.h"
#include "RoomTestKit.h"
#include "SignedIn.h"
#include "TestWaits.h"
#include "signalling/hub/RoomReceived.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>

using namespace roomtest;

namespace {

using Alerts = TestSupport::RecordingAlerts;

QJsonObject message(int id, const QString &content)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("uasid"), 10004},
            {QStringLiteral("nickname"), QStringLiteral("赵嘉宾")},
            {QStringLiteral("content"), content}};
}

// The same record as the hub hands it to the pane.
TopicMessageModel model(int id, const QString &content)
{
    return RoomReceived::chatMessageFrom(message(id, content));
}

QStringList contents(const VLMChatViewController &chat)
{
    QStringList out;
    for (const TopicMessageModel &m : chat.dataArray())
        out.append(m.content);
    return out;
}

} // namespace

class TstChat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void init()
    {
        signIn(m_standin, QLatin1String(kGuest)); // the room hub still reads the signed-in user from the global
        TestSupport::signInAs(m_standin, m_session, QLatin1String(kGuest));
        m_live.setLiveInfo(demoLive(true), QLatin1String(kGuest));
        m_delegate = std::make_unique<RecordingDelegate>(m_log);
        m_hub =
            std::make_unique<VLMSocketManage>(PZSingleton::getInstance()->live(),
                                              PZSingleton::getInstance()->session()); // each case has a hub of its own
        m_delegate->hub = hub();
        hub()->setConnectionTiming(fastTiming());
        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        m_chat = std::make_unique<VLMChatViewController>(m_live, m_session);
        m_chat->setRoom(hub());
        hub()->setChatReceiver(m_chat.get());
        m_chat->resize(250, 250);
        m_chat->show();
        WAIT_VERIFY(m_log.calls.contains(QStringLiteral("joined")));
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 1);
        m_room->clearFrames();
        m_alerts.texts.clear();
    }
    void cleanup()
    {
        m_chat.reset();
        m_hub.reset();
        m_log.calls.clear();
        m_room->reset();
    }

    void whoMaySend_data()
    {
        QTest::addColumn<QString>("showComment");
        QTest::addColumn<bool>("sent");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("\"1\"") << QStringLiteral("1") << true;
        QTest::newRow("\"0\"") << QStringLiteral("0") << false;
    }
    void whoMaySend()
    {
        QFETCH(QString, showComment);
        QFETCH(bool, sent);
        LiveDetailModel live = *m_live.liveInfo();
        live.setupview.is_show_comment = showComment;
        m_live.setLiveInfo(live, QLatin1String(kGuest));
        m_chat->inputTF()->setText(QStringLiteral(" "));
        m_chat->sendButtonClick();
        QVERIFY(contents(*m_chat).isEmpty()); // a text shows when the room sends it back
        if (sent) {
            WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("push_message_text")).size(), 1);
            QCOMPARE(m_room->frames()
                         .last()
                         .object.value(QStringLiteral("params"))
                         .toObject()
                         .value(QStringLiteral("message"))
                         .toString(),
                     QStringLiteral(" "));
            QCOMPARE(m_chat->inputTF()->text(), QString());
            WAIT_COMPARE(contents(*m_chat), QStringList{QStringLiteral(" ")});
        } else {
            QCOMPARE(m_alerts.texts, QStringList{QStringLiteral("此直播不允许评论")});
            QCOMPARE(m_chat->inputTF()->text(), QStringLiteral(" "));
        }
        m_chat->inputTF()->clear();
        m_chat->sendButtonClick(); // an empty input sends nothing
        TestSupport::quietWindow(50);
        QCOMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("push_message_text")).size(), sent ? 1 : 0);
    }

    // A text that could not be written, or that the room never echoed before the connection was reopened, stays to
    // be sent again, with an error.
    void unsentTextStaysInTheInput()
    {
        m_chat->inputTF()->setText(QStringLiteral("第一条"));
        hub()->closeConnection();
        m_chat->sendButtonClick();
        QCOMPARE(m_chat->inputTF()->text(), QStringLiteral("第一条"));
        QVERIFY(!m_chat->inputError().isEmpty());

        hub()->setDelegate(m_delegate.get());
        hub()->initSocket();
        // Sent as soon as the room has answered the join (before that the room refuses it), before the room's history
        // page may have come: however the page and the echo cross, the text shows once.
        WAIT_VERIFY(hub()->socketIsConnected() && !hub()->isRejoining());
        m_chat->sendButtonClick();
        QCOMPARE(m_chat->inputTF()->text(), QString());
        QVERIFY(m_chat->inputError().isEmpty());
        WAIT_COMPARE(contents(*m_chat), QStringList{QStringLiteral("第一条")}); // echoed: nothing to restore
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 1);
        // The next join's page holds it for certain: still once.
        hub()->closeConnection();
        hub()->initSocket();
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 2);
        TestSupport::quietWindow(200);
        QCOMPARE(contents(*m_chat), QStringList{QStringLiteral("第一条")});
        m_chat->connectionReopened();
        QCOMPARE(m_chat->inputTF()->text(), QString());

        hub()->setChatReceiver(nullptr); // the echo of the next text never reaches the pane
        m_chat->setAnswerTimeoutMs(100);
        m_chat->inputTF()->setText(QStringLiteral("第二条"));
        m_chat->sendButtonClick();
        QCOMPARE(m_chat->inputTF()->text(), QString());
        WAIT_COMPARE(m_chat->inputTF()->text(), QStringLiteral("第二条"));
        QVERIFY(!m_chat->inputError().isEmpty());
        m_chat->inputTF()->setText(QStringLiteral("第二条!"));
        QTest::keyClick(m_chat->inputTF(), Qt::Key_Exclam);
        QVERIFY(m_chat->inputError().isEmpty()); // typing clears the error
    }

    // A text refused while the room is being rejoined shows the error line under the list: a list that showed its
    // end still shows its last row whole while the line is there, after the rejoin, and when typing takes it away.
    void errorLineKeepsTheEndInView()
    {
        QList<TopicMessageModel> page;
        for (int i = 1; i <= 30; ++i)
            page.append(model(i, QStringLiteral("第%1条消息").arg(i)));
        m_chat->addMessages(page);
        VLMChatTableView *view = m_chat->tableView();
        const auto lastRowWhole = [&] {
            const QWidget *row = view->widgetForRow(int(m_chat->dataArray().size()) - 1);
            return row && row->isVisible() && view->viewport()->rect().contains(row->geometry());
        };
        QVERIFY(lastRowWhole());
        const int listHeight = view->height();

        // A retry that waits long enough to send while the room is being rejoined.
        hub()->setConnectionTiming(fastTiming(TestSupport::timeoutMs(), 500));
        hub()->initSocket();
        WAIT_VERIFY(hub()->socketIsConnected() && !hub()->isRejoining());
        m_room->drop(QLatin1String(kGuest));
        WAIT_VERIFY(hub()->isRejoining());
        m_chat->inputTF()->setText(QStringLiteral("在吗"));
        m_chat->sendButtonClick();
        QCOMPARE(m_chat->inputError(), QStringLiteral("消息未发送，请重试"));
        WAIT_VERIFY(view->height() < listHeight);
        QVERIFY(lastRowWhole());
        WAIT_VERIFY(!hub()->isRejoining());
        TestSupport::quietWindow(100);
        QVERIFY(lastRowWhole());

        QTest::keyClick(m_chat->inputTF(), Qt::Key_Question);
        QVERIFY(m_chat->inputError().isEmpty());
        WAIT_COMPARE(view->height(), listHeight);
        QVERIFY(lastRowWhole());
    }

    void historyAtTheTop()
    {
        VLMChatTableView *view = m_chat->tableView();
        // An empty pane asks with `reverse` only; reaching the top again before the page arrives asks nothing.
        hub()->setChatReceiver(nullptr);
        emit view->liveScrolled(0);
        emit view->liveScrolled(0);
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 1);
        const QJsonObject onlyReverse{{QStringLiteral("reverse"), QStringLiteral("1")}};
        QCOMPARE(m_room->frames().last().object.value(QStringLiteral("params")).toObject(), onlyReverse);
        QVERIFY(m_chat->isLoading());
        QVERIFY(m_chat->isReverse());
        // The page never comes: after the time-out the top asks again.
        m_chat->setAnswerTimeoutMs(100);
        emit view->liveScrolled(0);
        WAIT_VERIFY(!m_chat->isLoading());
        emit view->liveScrolled(0);
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 2);
        m_chat->connectionReopened(); // so does a reopened connection
        QVERIFY(!m_chat->isLoading());

        // A scroll that stops short of the top asks nothing.
        m_chat->addMessages({model(9, "九"), model(10, "十")});
        emit view->liveScrolled(1);
        // An older page goes in front, in the order received, and asks next time with the first id.
        m_chat->addMessages({model(6, "六"), model(7, "七"), model(8, "八")});
        QCOMPARE(contents(*m_chat), (QStringList{"六", "七", "八", "九", "十"}));
        emit view->liveScrolled(0);
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 3);
        QCOMPARE(m_room->frames()
                     .last()
                     .object.value(QStringLiteral("params"))
                     .toObject()
                     .value(QStringLiteral("first_detail_id"))
                     .toString(),
                 QStringLiteral("6"));
    }

    // After a rejoin the pane asks for the newest page, with no ids; what it had not shown goes where its ids put
    // it, also before a newer message that came live before the page. Nothing shows twice.
    void pageAfterARejoinFillsInByMessageId()
    {
        hub()->setChatReceiver(nullptr); // the test hands the pane its messages
        m_chat->addMessage(model(1, "一"));
        m_chat->roomRejoined();
        WAIT_COMPARE(m_room->framesOf(QLatin1String(kGuest), QStringLiteral("pull_history_message")).size(), 1);
        QCOMPARE(m_room->frames().last().object.value(QStringLiteral("params")).toObject(), QJsonObject());
        QVERIFY(m_chat->isLoading());
        m_chat->addMessage(model(4, "四"));
        m_chat->addMessages({model(1, "一"), model(2, "二"), model(3, "三"), model(4, "四")});
        QCOMPARE(contents(*m_chat), (QStringList{"一", "二", "三", "四"}));
        QVERIFY(!m_chat->isLoading());
        m_chat->addMessage(model(5, "五"));
        QCOMPARE(contents(*m_chat), (QStringList{"一", "二", "三", "四", "五"}));
    }

    void rowsShowPlainTextWithAFullWidthColon()
    {
        m_chat->addMessage(model(1, "<b>粗体</b>"));
        auto *cell = qobject_cast<VLMChatCell *>(m_chat->tableView()->widgetForRow(0));
        QVERIFY(cell);
        QCOMPARE(cell->nicknameLabel()->text(), QStringLiteral("赵嘉宾："));
        QCOMPARE(cell->msgLabel()->text(), QStringLiteral("<b>粗体</b>"));
        QCOMPARE(cell->msgLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(cell->height(), VLMChatTableView::heightForMessage(cell->model()));
    }

    // A pasted text longer than a row holds: the row shows whole lines of it, each within the row's width, as many as
    // its 1000 points hold, the last ending in "…"; the label needs no more than the row gives it, so no line shows
    // in half.
    void cutRowsEndInAWholeLineWithAnEllipsis_data()
    {
        const auto repeated = [](const QString &piece) {
            QString text;
            while (text.size() < 3005)
                text += piece;
            return text.left(3005);
        };
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << repeated(QStringLiteral("follow-up visit "));
        QTest::newRow("Chinese") << repeated(QStringLiteral("这是一段很长的粘贴文本，"));
        QTest::newRow("no break") << QString(3005, QLatin1Char('x'));
        QTest::newRow("short lines") << repeated(QStringLiteral("第一行\n"));
    }
    void cutRowsEndInAWholeLineWithAnEllipsis()
    {
        QFETCH(QString, text);
        m_chat->addMessage(model(1, text));
        auto *cell = qobject_cast<VLMChatCell *>(m_chat->tableView()->widgetForRow(0));
        QVERIFY(cell);
        QLabel *label = cell->msgLabel();
        const QString shown = label->text();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY(needed <= label->height());
        const QFontMetricsF metrics(label->font());
        QVERIFY(needed > 1000 - 2 * metrics.lineSpacing()); // the row is filled
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= 148);
        // The start of the message, in its order.
        const auto squeezed = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
        QVERIFY(squeezed(text).startsWith(squeezed(shown.chopped(1))));
        QCOMPARE(cell->height(), VLMChatTableView::heightForMessage(cell->model()));
    }

    // A member's text of megabytes (inside the room's limit) stays whole in the pane's list, while its row shows the
    // start of it with "…"; a long nickname is cut.
    void longMessageShowsCutAndStaysWhole()
    {
        const qsizetype keep = VLMChatTableView::kMaxShownChars - 1;
        const QString text = QString(keep - 1, QLatin1Char('x')) + QString::fromUtf8("e\xCC\x81\xCC\xA3")
                             + QString(3900 * 1000 - keep - 2, QLatin1Char('y'));
        QJsonObject chat = message(77, text);
        chat.insert(QStringLiteral("nickname"), QString(1000, QChar(u'名')));
        const QJsonObject frame{{QStringLiteral("code"), 200},
                                {QStringLiteral("action"), QStringLiteral("push_message_text")},
                                {QStringLiteral("from_id"), 10004},
                                {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message"), chat}}}};
        m_room->sendRaw(QLatin1String(kGuest), QJsonDocument(frame).toJson(QJsonDocument::Compact));
        WAIT_COMPARE(m_chat->dataArray().size(), 1);
        QCOMPARE(m_chat->dataArray().first().content, text);

        auto *cell = qobject_cast<VLMChatCell *>(m_chat->tableView()->widgetForRow(0));
        QVERIFY(cell);
        const QString shown = cell->msgLabel()->text();
        QCOMPARE(shown, VLMChatTableView::shownText(text));
        QVERIFY(shown.endsWith(QStringLiteral("xx…")));
        QCOMPARE(cell->nicknameLabel()->text(),
                 QString(VLMChatTableView::kMaxShownNicknameChars - 1, QChar(u'名')) + QStringLiteral("…："));
        QCOMPARE(cell->height(), VLMChatTableView::heightForShownText(shown));
        // Resizing the pane binds the row again with the same cut text.
        m_chat->resize(400, 300);
        QCOMPARE(qobject_cast<VLMChatCell *>(m_chat->tableView()->widgetForRow(0))->msgLabel()->text(), shown);

        // A long history page arrives whole too, in its order.
        const QJsonArray list{message(78, text.left(300 * 1000)), message(79, QStringLiteral("短"))};
        const QJsonObject page{{QStringLiteral("code"), 200},
                               {QStringLiteral("action"), QStringLiteral("pull_history_message")},
                               {QStringLiteral("from_id"), 10004},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("chat_message_list"), list}}}};
        m_room->sendRaw(QLatin1String(kGuest), QJsonDocument(page).toJson(QJsonDocument::Compact));
        WAIT_COMPARE(m_chat->dataArray().size(), 3);
        QCOMPARE(m_chat->dataArray().at(1).content, text.left(300 * 1000));
        QCOMPARE(m_chat->dataArray().at(2).content, QStringLiteral("短"));
    }

private:
    VLMSocketManage *hub() { return m_hub.get(); }

    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    CallLog m_log;
    std::unique_ptr<RecordingDelegate> m_delegate;
    std::unique_ptr<VLMSocketManage> m_hub;
    UserSession m_session;
    LiveContext m_live;
    std::unique_ptr<VLMChatViewController> m_chat;
    Alerts m_alerts;
};

QTEST_MAIN(TstChat)
#include "tst_chat.moc"
