// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The server's clock: reply "data" is the server time in seconds since 1970 (number or numeric text).

#include "core/api/NQBaseDataEngine.h"

class VLMServerTimeDataEngine {
public:
    VLMServerTimeDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, NQResponseBlock complete);
};
