// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/LiveContext.h"

#include "core/models/MemberId.h"

#include <algorithm>

void LiveContext::setLiveInfo(std::optional<LiveDetailModel> detail, const std::optional<QString> &selfId)
{
    m_liveInfo = std::move(detail);
    m_isCompere = selfId && checkUserIsCompereWithID(*selfId);
}

bool LiveContext::checkUserIsHostWithID(const QString &id) const
{
    return m_liveInfo && !m_liveInfo->zhubo.isEmpty() && MemberId::same(id, m_liveInfo->zhubo.first()._id);
}

bool LiveContext::checkUserIsCompereWithID(const QString &id) const
{
    if (!m_liveInfo)
        return false;
    return std::any_of(m_liveInfo->zhuchiren.cbegin(), m_liveInfo->zhuchiren.cend(),
                       [&](const LecturerModel &c) { return MemberId::same(id, c._id); });
}

bool LiveContext::isSpeakerWithModel(const VLMOnlineUserModel &member) const
{
    if (!m_liveInfo)
        return false;
    return std::any_of(m_liveInfo->speak.cbegin(), m_liveInfo->speak.cend(),
                       [&](const LecturerModel &s) { return MemberId::same(s.uasid, member.uasid); });
}
