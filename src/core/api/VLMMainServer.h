// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The main API's server description: the sandbox API host for develop, test, pre-release and hot-fix, the
// production API host for release (both settings). Made in the release environment, which also forgets a stored
// custom base URL.

#include "core/api/NQBaseServers.h"

class VLMMainServer : public NQBaseServers {
public:
    VLMMainServer();

    [[nodiscard]] QString developApiBaseUrl() override;
    [[nodiscard]] QString testApiBaseUrl() override;
    [[nodiscard]] QString prereleaseApiBaseUrl() override;
    [[nodiscard]] QString hotfixApiBaseUrl() override;
    [[nodiscard]] QString releaseApiBaseUrl() override;
    [[nodiscard]] QString className() const override { return QStringLiteral("VLMMainServer"); }
};
