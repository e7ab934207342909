// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/LiveContext.h"

#include "core/models/MemberId.h"

#include <algorithm>

// Keeps the open live's detail and answers role questions from it. The static checks work on a
// detail passed in; the member checks add the test that one is held, so without a detail they
// answer false. Changes to the speaker list go back through setLiveInfo(), which keeps the compere
// flag in step with the detail.
void LiveContext::setLiveInfo(std::optional<LiveDetailModel> detail, const std::optional<QString> &selfId)
{
    m_liveInfo = std::move(detail);
    // Reads m_liveInfo, so the detail has to be stored first. The host and speaker flags are left
    // as their setters put them.
    m_isCompere = selfId && checkUserIsCompereWithID(*selfId);
}

void LiveContext::setSpeakerListed(const LecturerModel &entry, bool speaker, const std::optional<QString> &selfId)
{
    if (!m_liveInfo)
        return;
    // Edits a copy, which then replaces the held detail as a whole.
    LiveDetailModel detail = *m_liveInfo;
    const auto isMember = [&](const LecturerModel &s) { return MemberId::same(s.uasid, entry.uasid); };
    if (!speaker)
        detail.speak.removeIf(isMember);
    else if (std::none_of(detail.speak.cbegin(), detail.speak.cend(), isMember))
        detail.speak.append(entry);
    setLiveInfo(std::move(detail), selfId);
}

bool LiveContext::isHostIn(const LiveDetailModel &detail, const QString &id)
{
    // The empty test guards first(); later entries of zhubo do not count as host.
    return !detail.zhubo.isEmpty() && MemberId::same(id, detail.zhubo.first()._id);
}

bool LiveContext::isCompereIn(const LiveDetailModel &detail, const QString &id)
{
    return std::any_of(detail.zhuchiren.cbegin(), detail.zhuchiren.cend(),
                       [&](const LecturerModel &c) { return MemberId::same(id, c._id); });
}

bool LiveContext::isSpeakerIn(const LiveDetailModel &detail, const QString &id)
{
    return std::any_of(detail.speak.cbegin(), detail.speak.cend(),
                       [&](const LecturerModel &s) { return MemberId::same(id, s.uasid); });
}

bool LiveContext::checkUserIsHostWithID(const QString &id) const
{
    return m_liveInfo && isHostIn(*m_liveInfo, id);
}

bool LiveContext::checkUserIsCompereWithID(const QString &id) const
{
    return m_liveInfo && isCompereIn(*m_liveInfo, id);
}

bool LiveContext::isSpeakerWithID(const QString &id) const
{
    return m_liveInfo && isSpeakerIn(*m_liveInfo, id);
}

bool LiveContext::mayPresentWithID(const QString &id) const
{
    return m_liveInfo && (isHostIn(*m_liveInfo, id) || isCompereIn(*m_liveInfo, id) || isSpeakerIn(*m_liveInfo, id));
}
