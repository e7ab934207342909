// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The tip endpoint: a form POST under the current environment's base URL that shows nothing itself.

#include "core/api/NQBaseDataEngine.h"

class VLMDaShangDataEngine {
public:
    VLMDaShangDataEngine() = delete;

    // "/api/v1/videoreward": tips the live `score` V币.
    static std::shared_ptr<NQBaseDataEngine> daShang(QObject *owner, const QString &liveID, const QString &score,
                                                     NQResponseBlock complete);
};
