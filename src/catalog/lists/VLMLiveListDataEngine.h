// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "net/ApiResult.h"

class QObject;

class VLMLiveListDataEngine {
public:
    VLMLiveListDataEngine() = delete;

    // POST "/desktop/v1/livelist" with "live_status" (1 upcoming, 2 on air). Shows nothing on failure; the
    // call is cancelled when `control` goes away.
    static void getLiveListWithControl(QObject *control, int status, ApiCompletion complete);
};
