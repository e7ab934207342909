// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/topic/VLMTopicThread.h"

#include "core/models/MemberId.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "signalling/topic/VLMChatEngine.h"

#include <QJsonArray>
#include <QTimer>

namespace {

QList<TopicMessageModel> commentsOf(const QJsonObject &reply)
{
    QList<TopicMessageModel> page;
    for (const QJsonValue &entry : reply.value(QLatin1String("data")).toArray())
        if (auto message = JsonModel::fromJson<TopicMessageModel>(entry.toObject()))
            page.append(*message);
    return page;
}

} // namespace

VLMTopicThread::VLMTopicThread(const LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), m_live(live), m_session(session)
{ }

QString VLMTopicThread::topicId() const
{
    const auto &detail = m_live.liveInfo();
    return detail ? detail->topic.topic_id : QString();
}

void VLMTopicThread::start()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPollIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &VLMTopicThread::loadNewTopicList);
        m_timer->start();
    }
    if (m_isLoading)
        return;
    // The first page is a request like any other: a tick or a scroll to the top waits for it.
    m_isLoading = true;
    loadTopicList(PageKind::Newer, QString(), QString());
}

void VLMTopicThread::removeTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    delete m_timer;
    m_timer = nullptr;
}

bool VLMTopicThread::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void VLMTopicThread::loadNewTopicList()
{
    if (m_isLoading)
        return;
    m_isLoading = true;
    loadTopicList(PageKind::Newer, m_newest.updated_at, m_newest._id);
}

void VLMTopicThread::reachedTop()
{
    if (m_isLoading)
        return;
    m_isLoading = true;
    m_olderPending = true;
    QTimer::singleShot(kOlderPageDelayMs, this, [this] {
        m_olderPending = false;
        loadMoreTopicList();
    });
}

void VLMTopicThread::loadMoreTopicList()
{
    // Nothing is older than an empty list.
    if (m_oldest._id.isEmpty()) {
        m_isLoading = false;
        return;
    }
    m_isLoading = true;
    loadTopicList(PageKind::Older, m_oldest.updated_at, m_oldest._id);
}

void VLMTopicThread::loadTopicList(PageKind kind, const QString &updatedAt, const QString &detailId)
{
    const QString topic = topicId();
    if (topic.isEmpty()) {
        m_isLoading = false;
        return;
    }
    const QString prev = kind == PageKind::Newer ? QStringLiteral("0") : QStringLiteral("1");
    m_listCall = VLMChatEngine::topicID(this, topic, prev, updatedAt, detailId,
                                        [this, kind](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
                                            m_listCall.reset();
                                            m_isLoading = false;
                                            if (error) {
                                                qWarning("topic: the comment list failed (%d)", error->code);
                                                return;
                                            }
                                            const QList<TopicMessageModel> page = commentsOf(reply);
                                            if (page.isEmpty())
                                                return;
                                            const int added =
                                                kind == PageKind::Newer ? mergeNewer(page) : mergeOlder(page);
                                            emit pageMerged(kind, added);
                                        });
}

qsizetype VLMTopicThread::indexOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_dataSource.size(); ++i)
        if (m_dataSource.at(i)._id == id)
            return i;
    return -1;
}

int VLMTopicThread::mergeNewer(const QList<TopicMessageModel> &page)
{
    int added = 0;
    for (const TopicMessageModel &message : page) {
        const qsizetype at = indexOf(message._id);
        if (at >= 0) {
            // Delivered before: only a local copy of the user's own comment gives way to the server's.
            if (!m_localIds.remove(message._id))
                continue;
            m_dataSource.removeAt(at);
            --added;
        }
        m_dataSource.append(message);
        ++added;
    }
    m_newest = page.last();
    if (m_oldest._id.isEmpty())
        m_oldest = page.first();
    return added;
}

int VLMTopicThread::mergeOlder(const QList<TopicMessageModel> &page)
{
    QList<TopicMessageModel> front;
    for (const TopicMessageModel &message : page)
        if (indexOf(message._id) < 0)
            front.append(message);
    m_dataSource = front + m_dataSource;
    m_oldest = page.first();
    return int(front.size());
}

bool VLMTopicThread::sendMsg(const QString &text)
{
    const auto &detail = m_live.liveInfo();
    if (detail && detail->setupview.is_show_comment == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许评论"));
        return false;
    }
    const QString topic = topicId();
    if (text.isEmpty() || topic.isEmpty() || m_sending)
        return false;
    m_sending = true;
    m_sendCall = VLMChatEngine::sendWithControl(
        this, topic, text, [this, text](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            m_sendCall.reset();
            m_sending = false;
            if (error) {
                qWarning("topic: storing the comment failed (%d)", error->code);
                emit sendFinished(false);
                return;
            }
            TopicMessageModel message;
            if (const auto &user = m_session.usermodel()) {
                message.avatar = user->avatar;
                message.uasid = user->user_id;
                message.nickname = user->nickname;
            }
            message.content = text;
            JsonModel::read(reply.value(QLatin1String("data")).toObject().value(QLatin1String("id")), message._id);
            message.updated_at = PZTools::getCurrentTime();
            // Shown at once; the poll's anchor stays at the newest comment the server delivered.
            if (indexOf(message._id) < 0) {
                if (!message._id.isEmpty())
                    m_localIds.insert(message._id);
                m_dataSource.append(message);
                emit pageMerged(PageKind::Newer, 1);
            }
            emit sendFinished(true);
        });
    return true;
}

bool VLMTopicThread::isPicture(const TopicMessageModel &message)
{
    return !message.thumb_img.isEmpty();
}

bool VLMTopicThread::isOwn(const TopicMessageModel &message) const
{
    const auto &user = m_session.usermodel();
    return user && MemberId::same(message.uasid, user->user_id);
}
