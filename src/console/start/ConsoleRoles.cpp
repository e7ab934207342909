// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/start/ConsoleRoles.h"

#include "core/models/MemberId.h"

#include <algorithm>

ConsoleRoles ConsoleRoles::resolve(const LiveDetailModel &detail, const QString &userId)
{
    ConsoleRoles roles;
    // Comperes and hosts are named by their record id, speakers by their account id.
    roles.compere = std::any_of(detail.zhuchiren.cbegin(), detail.zhuchiren.cend(),
                                [&](const LecturerModel &c) { return MemberId::same(userId, c._id); });
    roles.host = !detail.zhubo.isEmpty() && MemberId::same(userId, detail.zhubo.first()._id);
    roles.speaker = roles.host || std::any_of(detail.speak.cbegin(), detail.speak.cend(), [&](const LecturerModel &s) {
                        return MemberId::same(userId, s.uasid);
                    });
    return roles;
}
