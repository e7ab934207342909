// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/NQBaseDataEngine.h"

class VLMLiveListDataEngine {
public:
    VLMLiveListDataEngine() = delete;

    // POST "/desktop/v1/livelist" with "live_status" (1 upcoming, 2 on air). Shows nothing on failure; the
    // call is cancelled when `control` goes away.
    static std::shared_ptr<NQBaseDataEngine> getLiveListWithControl(QObject *control, int status,
                                                                    NQResponseBlock complete);
};
