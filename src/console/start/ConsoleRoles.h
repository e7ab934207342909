// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The local user's roles in a live, from its detail: compere when listed among the comperes, host when the first
// host (only the first counts), speaker when listed among the speakers or the host. Ids compare as positive 64-bit
// numbers ("0012" is 12); an id that is empty or not a number matches nobody.

#include "core/models/ReplyModels.h"

struct ConsoleRoles {
    bool compere = false;
    bool host = false;
    bool speaker = false;

    [[nodiscard]] static ConsoleRoles resolve(const LiveDetailModel &detail, const QString &userId);
};
