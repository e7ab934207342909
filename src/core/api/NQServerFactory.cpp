// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQServerFactory.h"

#include "core/api/VLMMainServer.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"

NQServerFactory *NQServerFactory::sharedInstance()
{
    static NQServerFactory instance;
    return &instance;
}

NQBaseServers *NQServerFactory::serviceWithType(unsigned serviceType)
{
    if (auto it = m_serviceStorage.find(serviceType); it != m_serviceStorage.end())
        return it->second.get();
    if (serviceType != 0)
        return nullptr;

    auto server = std::make_unique<VLMMainServer>();
    const int environment = NQBaseServers::environmentFromName(AppSettings::value(AppSettings::kApiEnvironment));
    if (environment == NQBaseServers::Custom) {
        const QString custom = AppSettings::value(AppSettings::kCustomApiBaseUrl);
        if (!custom.isEmpty())
            UserDefaults::standard().setValue(server->className(), custom);
    }
    if (environment >= 0 && environment != NQBaseServers::Release)
        server->setEnvironmentType(static_cast<unsigned>(environment));
    NQBaseServers *raw = server.get();
    m_serviceStorage.emplace(serviceType, std::move(server));
    return raw;
}
