// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gift endpoints: form POSTs under the current environment's base URL that show nothing themselves; the caller
// reports an error.

#include "core/api/NQBaseDataEngine.h"

class VLMGiftDataEngine {
public:
    VLMGiftDataEngine() = delete;

    // "/api/v2/gifts": the gifts the live offers (data: list).
    static std::shared_ptr<NQBaseDataEngine> giftsWithLive_id(const QString &liveid, QObject *owner,
                                                              NQResponseBlock completion);
    // "/api/v2/record/gift": the server records the gift and charges the user; only success or error matters.
    static std::shared_ptr<NQBaseDataEngine> recordGiftWithLive_id(const QString &liveid, const QString &giftId,
                                                                   const QString &price, QObject *owner,
                                                                   NQResponseBlock completion);
};
