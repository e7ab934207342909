// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// What the console and the launch rely on of the audience interaction: the shared gift queue's notices, the survey
// change for hosts and others, the quiz window's online count and title, and the gift banner's plain text.
#include "interaction/gifts/VLMGiftViews.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TstServices : public QObject {
    Q_OBJECT
private slots:
    void giftQueueNotifiesItsOwnChangesOnly()
    {
        VLMAnimationArrModel *queue = VLMAnimationArrModel::getInstance();
        QCOMPARE(queue, VLMAnimationArrModel::getInstance());
        QSignalSpy changed(queue, &VLMAnimationArrModel::giftArrChanged);
        const auto gift = JsonModel::fromJson<VLMAnimationModel>(
            {{QStringLiteral("userName"), QStringLiteral("张三")}, {QStringLiteral("giftType"), 2}});
        QVERIFY(gift);
        QCOMPARE(gift->giftType, QStringLiteral("2"));
        queue->append(*gift);
        queue->append(*gift);
        queue->removeAt(0);
        queue->removeAt(5); // out of range: nothing, no notice
        QCOMPARE(changed.size(), 3);
        queue->clearSilently();
        QVERIFY(queue->giftArr().isEmpty());
        QCOMPARE(changed.size(), 3);
    }

    void quizOnlineCountAndTitle()
    {
        UserSession session;
        LiveContext live;
        VLMLiveAnswerWindowController window(session, live);
        VLMLiveAnswerViewController *quiz = window.contentViewController();
        QVERIFY(PZSingleton::getInstance()->liveAnswerVC() == quiz);
        quiz->socketJoinRoomSuccessWithData(
            {{QStringLiteral("data"),
              QJsonObject{{QStringLiteral("room_member_list"), QJsonArray{QJsonObject(), QJsonObject()}}}}});
        QCOMPARE(quiz->onlineLabel()->text(), QStringLiteral("在线人数:3"));
        quiz->userJoinRoomWithData({});
        quiz->userOffLineWithData({});
        quiz->userOffLineWithData({});
        QCOMPARE(quiz->onlineCount(), 2);
        QCOMPARE(VLMLiveAnswerWindowController::titleFor(QStringLiteral("523"), QStringLiteral("竞答")),
                 QStringLiteral("(直播ID:523)竞答"));
    }

    void giftBannerShowsPlainText()
    {
        VLMSmallGiftView banner(QRect(-200, 20, 200, 50));
        QCOMPARE(banner.geometry(), QRect(-200, 20, 200, 50));
        VLMAnimationModel gift;
        gift.userName = QStringLiteral("<b>李四</b>");
        gift.giftName = QStringLiteral("鲜花");
        banner.updataGiftWith(gift);
        QCOMPARE(banner.textLabel()->text().remove(QLatin1Char('\n')),
                 QStringLiteral("<b>李四</b>送出了鲜花")); // in its lines
        QCOMPARE(banner.textLabel()->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TstServices)
#include "tst_services.moc"
