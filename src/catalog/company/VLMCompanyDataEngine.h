// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/VLMLiveVideoDataEngine.h"

class VLMCompanyDataEngine {
public:
    VLMCompanyDataEngine() = delete;

    // "live/mycreate" on the production API: ten of the lives the user created, of list `type` (1 or 2), after the
    // live `last_id` (0 for the first ten). Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> getMyCreatLiveWith(quint64 type, quint64 lastId, QObject *control,
                                                                NQResponseBlock complete);

    // The number a `last_id` text stands for; 0 for a text that is no unsigned number.
    [[nodiscard]] static quint64 lastIdNumber(const QString &text);
};
