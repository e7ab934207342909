// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/start/ConsoleRoles.h"

#include "core/session/LiveContext.h"

ConsoleRoles ConsoleRoles::resolve(const LiveDetailModel &detail, const QString &userId)
{
    ConsoleRoles roles;
    roles.compere = LiveContext::isCompereIn(detail, userId);
    roles.host = LiveContext::isHostIn(detail, userId);
    roles.speaker = roles.host || LiveContext::isSpeakerIn(detail, userId);
    return roles;
}
