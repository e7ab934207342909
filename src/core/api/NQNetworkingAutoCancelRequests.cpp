// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQNetworkingAutoCancelRequests.h"

#include "core/api/NQBaseDataEngine.h"

namespace {
const QString kObjectName = QStringLiteral("NQNetworkingAutoCancelRequests");
}

NQNetworkingAutoCancelRequests::NQNetworkingAutoCancelRequests(QObject *owner) : QObject(owner)
{
    setObjectName(kObjectName);
}

NQNetworkingAutoCancelRequests::~NQNetworkingAutoCancelRequests()
{
    // Taken out first: cancelling drops the calls' callbacks, which may hold engines of this registry.
    auto engines = std::move(m_requestEngines);
    m_requestEngines.clear();
    for (auto &[requestID, engine] : engines)
        engine->cancelRequest();
}

NQNetworkingAutoCancelRequests *NQNetworkingAutoCancelRequests::forObject(QObject *owner)
{
    if (!owner)
        return nullptr;
    if (auto *existing = owner->findChild<NQNetworkingAutoCancelRequests *>(kObjectName, Qt::FindDirectChildrenOnly))
        return existing;
    return new NQNetworkingAutoCancelRequests(owner);
}

void NQNetworkingAutoCancelRequests::setEngine(std::shared_ptr<NQBaseDataEngine> engine, quint64 requestID)
{
    if (!engine || requestID == 0)
        return;
    m_requestEngines[requestID] = std::move(engine);
}

void NQNetworkingAutoCancelRequests::removeEngineWithRequestID(quint64 requestID)
{
    auto it = m_requestEngines.find(requestID);
    if (it == m_requestEngines.end())
        return;
    auto engine = std::move(it->second); // released after the map is consistent again
    m_requestEngines.erase(it);
}
