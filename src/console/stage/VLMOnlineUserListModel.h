// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The members of the live's room with their stage states: one entry per member and platform, in arrival order. The
// console owns it for the whole live and registers it with the room hub, which fills and updates it; the online-list
// panel, the side menu, the video wall and the bottom bar only read it and follow its signals.
//
// Stage states: 1 idle, 2 hand raised, 3 on stage, 4 invited. Entries are shared: a reader holding one sees later
// changes of its fields. Every operation costs the same whatever the size of the list, up to a logarithm. Main
// thread only.

#include "console/stage/ArrivalOrder.h"

#include "core/models/ReplyModels.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVarLengthArray>

#include <memory>
#include <optional>

class VLMOnlineUserListModel : public QObject, public VLMOnlineUserReceiver {
    Q_OBJECT
public:
    using Entry = std::shared_ptr<VLMOnlineUserModel>;

    // The live and the session are the console's and outlive the model.
    VLMOnlineUserListModel(LiveContext &live, UserSession &session, QObject *parent = nullptr);
    ~VLMOnlineUserListModel() override;

    // ---- filled by the room hub ----
    // Adds the member (its speaker mark taken from the live's speakers). A member already listed on the same platform
    // is replaced where it stands, so a member is never listed twice on one platform.
    void addUserWithModel(const VLMOnlineUserModel &member) override;
    void addUsersWithArray(const QList<VLMOnlineUserModel> &members) override;
    // Every entry replaced by the members, in their order (a re-join's list).
    void replaceUsersWithArray(const QList<VLMOnlineUserModel> &members) override;
    // Removes the entry of the member on the member's platform.
    void removeUserWithModel(const VLMOnlineUserModel &member) override;
    // Sets the stage state of the member's entries: a "wechat" entry never changes, a "web" entry only on the cloud
    // path. Every entry that changes is reported with UserStatusChange; the local user's id also gives
    // ownStatusUpdated, whether or not an entry changed.
    void updateStatusUserID(const QString &uasid, int status) override;
    // The member's first entry that is on neither "wechat" nor "web"; none when there is none.
    [[nodiscard]] std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &uasid) const override;
    void setIsSpeakingWithID(const QString &uasid, int isSpeaking) override;
    void setIsSpeakerWithID(const QString &uasid, int isSpeaker) override;
    // The panels showing the list redraw (listUpdateRequested).
    void updataList() override;
    // An administrator ("is_admin" "1") is on stage.
    [[nodiscard]] bool adminIsHavemic() const override;

    // ---- set by the host's controls after a successful send ----
    void setDisabledMicWithID(const QString &uasid, int disabled);
    void setDisabledCameraWithID(const QString &uasid, int disabled);

    // ---- reading ----
    // The number of entries, every platform included (the online count).
    [[nodiscard]] int count() const { return m_order.size(); }
    // The entry at the row, in arrival order; none outside the list.
    [[nodiscard]] Entry entryAt(int row) const { return m_order.at(row); }
    // The row of the entry; -1 when it is no longer listed.
    [[nodiscard]] int rowOf(const VLMOnlineUserModel *entry) const { return m_order.rowOf(entry); }
    // The entry getOnlineUserModelWithID describes, shared.
    [[nodiscard]] Entry entryWithID(const QString &uasid) const;
    // The stage state of the member (getOnlineUserModelWithID's entry); 0 when the member is not listed.
    [[nodiscard]] int statusOfID(const QString &uasid) const;
    // The local user's stage state; 0 while the user is not listed.
    [[nodiscard]] int ownStatus() const;
    // Copies of every entry, in order.
    [[nodiscard]] QList<VLMOnlineUserModel> dataAry() const;
    // The shared entries whose nickname contains the text (exact, case-sensitive), in order.
    [[nodiscard]] QList<Entry> entriesMatching(const QString &text) const;
    // Forgets every entry (the live ended).
    void clear();

signals:
    void memberInserted(int row);
    void memberRemoved(int row);
    // A field of the entry at the row changed.
    void memberChanged(int row);
    void membersReset();
    void countChanged(int count);
    // The stage state or speaker role of one entry changed.
    void UserStatusChange(const VLMOnlineUserModel &member);
    void listUpdateRequested();
    // updateStatusUserID was called for the local user.
    void ownStatusUpdated();

private:
    using Bucket = QVarLengthArray<Entry, 2>;
    [[nodiscard]] const Bucket *bucketOf(const QString &uasid) const;
    [[nodiscard]] Entry findEntry(qint64 id, const QString &platform) const;
    // Appends or replaces without reporting the count.
    void insert(const VLMOnlineUserModel &member);
    template <typename F> void changeEach(const QString &uasid, F &&change);
    [[nodiscard]] bool cloudPath() const;
    [[nodiscard]] QString ownId() const;

    LiveContext &m_live;
    UserSession &m_session;

    ArrivalOrder<VLMOnlineUserModel> m_order;
    QHash<qint64, Bucket> m_byId; // the entries of one member, in arrival order
};
