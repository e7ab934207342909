// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// A recording's comment thread against the stand-in, with a second user posting over the API at the same time:
// the first page, older pages, the poll, and storing a comment without skipping or doubling anyone's comment.
#include "core/api/NQAPIClient.h"
#include "core/session/PZSingleton.h"
#include "signalling/topic/VLMTopicThread.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "StandinComments.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kTopic = QStringLiteral("7531");

QStringList idsOf(const QList<TopicMessageModel> &comments)
{
    QStringList ids;
    for (const TopicMessageModel &c : comments)
        ids << c._id;
    return ids;
}

} // namespace

class TstTopic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"), QStringLiteral("王主播"));
        NQAPIClient::sharedInstance()->setSession(&m_session);
        // The refusal's alert goes to the application's alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        m_otherToken = m_standin.issueTokens(QStringLiteral("10002")).access;
        // 4 comments in the demo data, 12 more: 16 in all.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(postAsOther(QStringLiteral("第%1条").arg(i)));
    }

    void init()
    {
        LiveDetailModel detail;
        detail.video._id = QStringLiteral("531");
        detail.topic.topic_id = kTopic;
        m_live.setLiveInfo(detail, QStringLiteral("10001"));
        m_standin.http().clearRequests();
        m_alerts.texts.clear();
    }

    void pagesAndPolling()
    {
        VLMTopicThread thread(m_live, m_session);
        QSignalSpy merged(&thread, &VLMTopicThread::pageMerged);
        thread.start();
        QVERIFY(thread.isPolling());
        // The first page counts as a request on its way: a tick or a scroll to the top starts nothing.
        QVERIFY(thread.isLoading());
        thread.loadNewTopicList();
        thread.reachedTop();
        WAIT_COMPARE(merged.size(), 1);
        auto lists = m_standin.http().requestsFor(QStringLiteral("/api/v1/topiclist"));
        QCOMPARE(lists.size(), 1);
        const standin::Request &first = lists.first();
        QCOMPARE(first.param(QStringLiteral("topic_id")), kTopic);
        QCOMPARE(first.param(QStringLiteral("prev")), QStringLiteral("0"));
        QCOMPARE(first.param(QStringLiteral("page_count")), QStringLiteral("10"));
        QVERIFY(!first.has(QStringLiteral("detail_id")) && !first.has(QStringLiteral("updated_at")));
        QCOMPARE(thread.dataSource().size(), 10);
        QCOMPARE(thread.dataSource().last().content, QStringLiteral("第12条"));

        // The older page goes in front, after the pause; a second scroll to the top meanwhile asks nothing.
        const QString firstShown = thread.dataSource().first()._id;
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        thread.reachedTop();
        thread.reachedTop();
        // A tick while the older page is on its way does nothing either.
        thread.loadNewTopicList();
        QTest::qWait(VLMTopicThread::kOlderPageDelayMs / 2);
        if (TestSupport::stillBefore(sinceAsked, VLMTopicThread::kOlderPageDelayMs))
            QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/topiclist")).size(), 1);
        WAIT_COMPARE(merged.size(), 2);
        QCOMPARE(merged.last().at(0).value<VLMTopicThread::PageKind>(), VLMTopicThread::PageKind::Older);
        QCOMPARE(merged.last().at(1).toInt(), 6);
        QCOMPARE(thread.dataSource().size(), 16);
        QCOMPARE(thread.dataSource().at(6)._id, firstShown);
        lists = m_standin.http().requestsFor(QStringLiteral("/api/v1/topiclist"));
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.last().param(QStringLiteral("prev")), QStringLiteral("1"));
        QCOMPARE(lists.last().param(QStringLiteral("detail_id")), firstShown);

        // Someone else posts twice, then the user posts: the user's comment shows at once, and the poll still
        // brings the other two, and the user's own only once.
        QVERIFY(postAsOther(QStringLiteral("别人的A")));
        QSignalSpy sent(&thread, &VLMTopicThread::sendFinished);
        QVERIFY(thread.sendMsg(QStringLiteral("我")));
        QVERIFY(!thread.sendMsg(QStringLiteral("再来")));
        WAIT_COMPARE(sent.size(), 1);
        QVERIFY(sent.first().at(0).toBool());
        QVERIFY(postAsOther(QStringLiteral("别人的B")));
        QCOMPARE(thread.dataSource().size(), 17);
        QCOMPARE(thread.dataSource().last().content, QStringLiteral("我"));
        QVERIFY(thread.isOwn(thread.dataSource().last()));
        QList<standin::Request> own;
        for (const standin::Request &r : m_standin.http().requestsFor(QStringLiteral("/api/v1/topicstore")))
            if (r.param(QStringLiteral("info")) == QStringLiteral("我"))
                own << r;
        QCOMPARE(own.size(), 1);
        const standin::Request &store = own.first();
        QCOMPARE(store.param(QStringLiteral("parent_id")), QStringLiteral("0"));
        QCOMPARE(store.param(QStringLiteral("topic_id")), kTopic);
        QVERIFY(store.has(QStringLiteral("filepath")) && store.param(QStringLiteral("filepath")).isEmpty());
        QVERIFY(store.has(QStringLiteral("thumb_img")) && store.param(QStringLiteral("thumb_img")).isEmpty());

        const int before = int(merged.size());
        thread.loadNewTopicList();
        WAIT_COMPARE(merged.size(), before + 1);
        lists = m_standin.http().requestsFor(QStringLiteral("/api/v1/topiclist"));
        QCOMPARE(lists.last().param(QStringLiteral("prev")), QStringLiteral("0"));
        QCOMPARE(lists.last().param(QStringLiteral("detail_id")), newestBeforeSend());
        const QList<TopicMessageModel> &all = thread.dataSource();
        QCOMPARE(all.size(), 19);
        QStringList contents;
        for (qsizetype i = 16; i < all.size(); ++i)
            contents << all.at(i).content;
        QCOMPARE(contents, (QStringList{"别人的A", "我", "别人的B"}));
        const QStringList ids = idsOf(all);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

        // A poll with nothing new changes nothing.
        thread.loadNewTopicList();
        WAIT_VERIFY(!thread.isLoading());
        QCOMPARE(thread.dataSource().size(), 19);
        thread.removeTimer();
        QVERIFY(!thread.isPolling());
    }

    void sendRefusedOrFailed()
    {
        VLMTopicThread thread(m_live, m_session);
        QSignalSpy sent(&thread, &VLMTopicThread::sendFinished);
        QVERIFY(!thread.sendMsg(QString()));

        LiveDetailModel closed = *m_live.liveInfo();
        closed.setupview.is_show_comment = QStringLiteral("0");
        m_live.setLiveInfo(closed, QStringLiteral("10001"));
        QVERIFY(!thread.sendMsg(QStringLiteral("x")));
        QCOMPARE(m_alerts.last(), QStringLiteral("此直播不允许评论"));

        closed.setupview.is_show_comment = QStringLiteral("1");
        m_live.setLiveInfo(closed, QStringLiteral("10001"));
        m_standin.http().addFault(QStringLiteral("/api/v1/topicstore"),
                                  standin::Fault::apiError(500, QStringLiteral("失败")));
        QVERIFY(thread.sendMsg(QStringLiteral("x")));
        WAIT_COMPARE(sent.size(), 1);
        QVERIFY(!sent.first().at(0).toBool());
        QVERIFY(thread.dataSource().isEmpty());
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/topicstore")).size() == 1);
    }

private:
    // The id of the newest comment the server had delivered before the user's own: the poll's anchor.
    QString newestBeforeSend() const { return m_lastOtherBeforeSend; }

    bool postAsOther(const QString &text)
    {
        const QString id = TestSupport::postComment(m_standin, m_otherToken, kTopic, text);
        if (text == QStringLiteral("第12条"))
            m_lastOtherBeforeSend = id;
        return !id.isEmpty();
    }

    standin::Standin m_standin;
    UserSession m_session;
    LiveContext m_live;
    TestSupport::RecordingAlerts m_alerts;
    QString m_otherToken;
    QString m_lastOtherBeforeSend;
};

QTEST_MAIN(TstTopic)
#include "tst_topic.moc"
