// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Login with the launch token of a web link: reply "data" holds "user_access_token" and "user_refresh_token".

#include "core/api/NQBaseDataEngine.h"

class VLMWebLaunchLoginDataEngine {
public:
    VLMWebLaunchLoginDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, const QString &launchToken,
                                                     const QString &exprie, NQResponseBlock complete);
};
