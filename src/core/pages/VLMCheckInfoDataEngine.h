// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The check-in query of a live: POST "/api/v2/checkinfo" with `live_id`; the reply's "data" holds "required",
// "title", "canclose" and "checkinfo_url".

#include "core/api/NQBaseDataEngine.h"

class VLMCheckInfoDataEngine {
public:
    VLMCheckInfoDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> checkinfoWithLive_id(const QString &liveId, QObject *control,
                                                                  NQResponseBlock complete);
};
