// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The server descriptions by service type, made on first use and kept for the whole process. Only service type 0
// (the main API) exists.

#include "core/api/NQBaseServers.h"

#include <map>
#include <memory>

class NQServerFactory {
public:
    static NQServerFactory *sharedInstance();

    // The description of a service type, or null for a type without one. The main API's description is made in
    // release and then switched to the environment the settings name (AppSettings::kApiEnvironment); the custom
    // environment takes its base URL from AppSettings::kCustomApiBaseUrl when that is set.
    [[nodiscard]] NQBaseServers *serviceWithType(unsigned serviceType);

private:
    NQServerFactory() = default;
    std::map<unsigned, std::unique_ptr<NQBaseServers>> m_serviceStorage;
};
