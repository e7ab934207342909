// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The CDN signing data: reply "data" holds "url" (the CDN base URL) and "key" (the scrambled key text).

#include "core/api/NQBaseDataEngine.h"

class VLMCDNInfoDataEngine {
public:
    VLMCDNInfoDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, NQResponseBlock complete);
};
