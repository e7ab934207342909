// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The comments of a live's topic (the live's detail: `topic.topic_id`, `setupview.is_show_comment`),
// oldest first, kept up to date over the API alone: the newest page at start, a poll for newer comments every 10 s,
// older pages on request, and storing a new comment.
//
// One list request at a time. The poll's anchor is the newest comment the server has delivered: a comment stored from
// here is shown at once, but the anchor stays, so comments others posted meanwhile still arrive; when the server
// delivers the own comment, it replaces the local copy. Comments are told apart by id and never shown twice.

#include "core/api/NQBaseDataEngine.h"
#include "core/models/TopicMessageModel.h"

#include <QList>
#include <QObject>
#include <QSet>

class LiveContext;
class QTimer;
class UserSession;

class VLMTopicThread : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 10000;
    // The pause between reaching the top of the list and asking for the older page.
    static constexpr int kOlderPageDelayMs = 1000;

    enum class PageKind { Newer, Older };
    Q_ENUM(PageKind)

    // The comments of the live of `live`, stored as the user of `session` (both outlive the thread).
    VLMTopicThread(const LiveContext &live, UserSession &session, QObject *parent = nullptr);

    // The newest page, then the poll.
    void start();
    // Stops the poll (a request on its way still lands).
    void removeTimer();
    [[nodiscard]] bool isPolling() const;

    [[nodiscard]] const QList<TopicMessageModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString topicId() const;

    // The poll's tick: newer comments than the newest delivered one, unless a request is on its way.
    void loadNewTopicList();
    // The list was scrolled to its very top: unless a request is on its way, the older page 1 s later.
    void reachedTop();
    // The older page before the oldest delivered comment.
    void loadMoreTopicList();

    // Stores a comment of the logged-in user. False when nothing is sent: comments are switched off for the live
    // (the user is told "此直播不允许评论"), the text is empty, the live has no topic or a send is on its way.
    bool sendMsg(const QString &text);
    [[nodiscard]] bool isSending() const { return m_sending; }

    // A picture comment (else text).
    [[nodiscard]] static bool isPicture(const TopicMessageModel &message);
    // A comment of the logged-in user (else of someone else).
    [[nodiscard]] bool isOwn(const TopicMessageModel &message) const;

signals:
    // A page was merged: `added` comments came in at the end (newer) or at the front (older).
    void pageMerged(VLMTopicThread::PageKind kind, int added);
    // A comment of the user was stored and appended (ok), or storing it failed (the text is the caller's to keep).
    void sendFinished(bool ok);

private:
    void loadTopicList(PageKind kind, const QString &updatedAt, const QString &detailId);
    int mergeNewer(const QList<TopicMessageModel> &page);
    int mergeOlder(const QList<TopicMessageModel> &page);
    [[nodiscard]] qsizetype indexOf(const QString &id) const;

    const LiveContext &m_live;
    UserSession &m_session;
    QList<TopicMessageModel> m_dataSource;
    QSet<QString> m_localIds; // stored from here, not yet delivered by the server
    TopicMessageModel m_newest; // newest comment the server delivered
    TopicMessageModel m_oldest; // oldest comment the server delivered
    bool m_isLoading = false;
    bool m_olderPending = false;
    bool m_sending = false;
    QTimer *m_timer = nullptr;
    std::shared_ptr<NQBaseDataEngine> m_listCall;
    std::shared_ptr<NQBaseDataEngine> m_sendCall;
};
