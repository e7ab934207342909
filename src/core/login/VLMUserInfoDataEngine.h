// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The logged-in user's details: reply "data" is a UserModel object.

#include "core/api/NQBaseDataEngine.h"

class VLMUserInfoDataEngine {
public:
    VLMUserInfoDataEngine() = delete;

    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, NQResponseBlock complete);
};
