// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The device report: the machine's id, the push service (0: none), the system version and the machine model.
// Accepted by the server with or without a login.

#include "core/api/NQBaseDataEngine.h"

class VLMDeviceInfoDataEngine {
public:
    VLMDeviceInfoDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, NQResponseBlock complete);
    // The parameters the report sends.
    [[nodiscard]] static QVariantMap deviceParameters();
    // Sends the report and only logs its outcome (what the start-up and every login do).
    static void reportDeviceInfo(QObject *control = nullptr);
};
