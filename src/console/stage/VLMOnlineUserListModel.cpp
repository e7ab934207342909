// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/stage/VLMOnlineUserListModel.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include <QSignalBlocker>

#include <utility>

namespace {

const QString kWechat = QStringLiteral("wechat");
const QString kWeb = QStringLiteral("web");

} // namespace

VLMOnlineUserListModel::VLMOnlineUserListModel(LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), m_live(live), m_session(session)
{ }

bool VLMOnlineUserListModel::cloudPath() const
{
    const auto &live = m_live.liveInfo();
    return live && live->setupview.usesCloudPath();
}

QString VLMOnlineUserListModel::ownId() const
{
    const auto &user = m_session.usermodel();
    return user ? user->user_id : QString();
}

VLMOnlineUserListModel::~VLMOnlineUserListModel() = default;

const VLMOnlineUserListModel::Bucket *VLMOnlineUserListModel::bucketOf(const QString &uasid) const
{
    const auto found = m_byId.constFind(MemberId::number(uasid));
    return found == m_byId.constEnd() ? nullptr : &*found;
}

VLMOnlineUserListModel::Entry VLMOnlineUserListModel::findEntry(qint64 id, const QString &platform) const
{
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return {};
    for (const Entry &entry : *found)
        if (entry->platform == platform)
            return entry;
    return {};
}

void VLMOnlineUserListModel::insert(const VLMOnlineUserModel &member)
{
    const qint64 id = MemberId::number(member.uasid);
    if (id <= 0)
        return; // an id that names nobody cannot be addressed
    VLMOnlineUserModel copy = member;
    copy.is_speaker = m_live.isSpeakerWithModel(member) ? 1 : 0;
    if (const Entry existing = findEntry(id, member.platform)) {
        // The member came back on the same platform (a re-join): the server's record replaces the old one.
        *existing = std::move(copy);
        emit memberChanged(m_order.rowOf(existing.get()));
        return;
    }
    auto entry = std::make_shared<VLMOnlineUserModel>(std::move(copy));
    m_byId[id].append(entry);
    emit memberInserted(m_order.append(std::move(entry)));
}

void VLMOnlineUserListModel::addUserWithModel(const VLMOnlineUserModel &member)
{
    insert(member);
    emit countChanged(count());
}

void VLMOnlineUserListModel::addUsersWithArray(const QList<VLMOnlineUserModel> &members)
{
    for (const VLMOnlineUserModel &member : members)
        insert(member);
    emit countChanged(count());
}

void VLMOnlineUserListModel::replaceUsersWithArray(const QList<VLMOnlineUserModel> &members)
{
    m_order.clear();
    m_byId.clear();
    QSignalBlocker quiet(this); // one reset, not a signal per member
    for (const VLMOnlineUserModel &member : members)
        insert(member);
    quiet.unblock();
    emit membersReset();
    emit countChanged(count());
}

void VLMOnlineUserListModel::removeUserWithModel(const VLMOnlineUserModel &member)
{
    const auto found = m_byId.find(MemberId::number(member.uasid));
    if (found == m_byId.end())
        return;
    Bucket &bucket = *found;
    QList<int> rows;
    for (qsizetype i = bucket.size() - 1; i >= 0; --i) {
        if (bucket.at(i)->platform != member.platform)
            continue;
        rows.append(m_order.take(bucket.at(i).get()));
        bucket.remove(i);
    }
    if (bucket.isEmpty())
        m_byId.erase(found);
    // Reported once the list is whole again: a receiver may read it.
    for (int row : std::as_const(rows))
        emit memberRemoved(row);
    if (!rows.isEmpty())
        emit countChanged(count());
}

template <typename F> void VLMOnlineUserListModel::changeEach(const QString &uasid, F &&change)
{
    const Bucket *bucket = bucketOf(uasid);
    if (!bucket)
        return;
    // A copy: a receiver of the signals may change the list.
    const Bucket entries = *bucket;
    for (const Entry &entry : entries)
        if (change(*entry))
            emit memberChanged(m_order.rowOf(entry.get()));
}

void VLMOnlineUserListModel::updateStatusUserID(const QString &uasid, int status)
{
    const bool cloud = cloudPath();
    QList<Entry> changed;
    if (const Bucket *bucket = bucketOf(uasid)) {
        for (const Entry &entry : *bucket) {
            if (entry->platform == kWechat || (entry->platform == kWeb && !cloud))
                continue;
            if (entry->interactStatus == status)
                continue;
            entry->interactStatus = status;
            changed.append(entry);
        }
    }
    for (const Entry &entry : std::as_const(changed)) {
        emit memberChanged(m_order.rowOf(entry.get()));
        emit UserStatusChange(*entry);
    }
    if (MemberId::same(uasid, ownId()))
        emit ownStatusUpdated();
}

VLMOnlineUserListModel::Entry VLMOnlineUserListModel::entryWithID(const QString &uasid) const
{
    const Bucket *bucket = bucketOf(uasid);
    if (!bucket)
        return {};
    for (const Entry &entry : *bucket)
        if (entry->platform != kWechat && entry->platform != kWeb)
            return entry;
    return {};
}

std::optional<VLMOnlineUserModel> VLMOnlineUserListModel::getOnlineUserModelWithID(const QString &uasid) const
{
    const Entry entry = entryWithID(uasid);
    return entry ? std::optional<VLMOnlineUserModel>(*entry) : std::nullopt;
}

int VLMOnlineUserListModel::statusOfID(const QString &uasid) const
{
    const Entry entry = entryWithID(uasid);
    return entry ? entry->interactStatus : 0;
}

int VLMOnlineUserListModel::ownStatus() const
{
    return statusOfID(ownId());
}

void VLMOnlineUserListModel::setIsSpeakingWithID(const QString &uasid, int isSpeaking)
{
    changeEach(uasid,
               [isSpeaking](VLMOnlineUserModel &m) { return std::exchange(m.isSpeaking, isSpeaking) != isSpeaking; });
}

void VLMOnlineUserListModel::setIsSpeakerWithID(const QString &uasid, int isSpeaker)
{
    const Bucket *bucket = bucketOf(uasid);
    if (!bucket)
        return;
    const Bucket entries = *bucket;
    for (const Entry &entry : entries) {
        if (std::exchange(entry->is_speaker, isSpeaker) == isSpeaker)
            continue;
        emit memberChanged(m_order.rowOf(entry.get()));
        emit UserStatusChange(*entry);
    }
}

void VLMOnlineUserListModel::setDisabledMicWithID(const QString &uasid, int disabled)
{
    changeEach(uasid, [disabled](VLMOnlineUserModel &m) { return std::exchange(m.disabledMic, disabled) != disabled; });
}

void VLMOnlineUserListModel::setDisabledCameraWithID(const QString &uasid, int disabled)
{
    changeEach(uasid,
               [disabled](VLMOnlineUserModel &m) { return std::exchange(m.disabledCamera, disabled) != disabled; });
}

void VLMOnlineUserListModel::updataList()
{
    emit listUpdateRequested();
}

bool VLMOnlineUserListModel::adminIsHavemic() const
{
    bool found = false;
    m_order.forEach([&found](const Entry &m) {
        found = found || (m->is_admin == QLatin1String("1") && m->interactStatus == VLMOnlineUserModel::OnStage);
    });
    return found;
}

QList<VLMOnlineUserModel> VLMOnlineUserListModel::dataAry() const
{
    QList<VLMOnlineUserModel> out;
    out.reserve(count());
    m_order.forEach([&out](const Entry &m) { out.append(*m); });
    return out;
}

QList<VLMOnlineUserListModel::Entry> VLMOnlineUserListModel::entriesMatching(const QString &text) const
{
    QList<Entry> out;
    m_order.forEach([&](const Entry &m) {
        if (m->nickname.contains(text, Qt::CaseSensitive))
            out.append(m);
    });
    return out;
}

void VLMOnlineUserListModel::clear()
{
    m_order.clear();
    m_byId.clear();
    emit membersReset();
    emit countChanged(0);
}
