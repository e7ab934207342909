// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// New tokens for a refresh token, always from the production API host: reply "data" holds "user_access_token" and
// "user_refresh_token".

#include "core/api/NQBaseDataEngine.h"

class VLMRefreshtokenDataEngine {
public:
    VLMRefreshtokenDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> RefreshtokenWithUser_refresh_token(const QString &token, QObject *control,
                                                                                NQResponseBlock complete);
};
