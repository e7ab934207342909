// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The requests an object (as a rule a screen) owns: attached to the object as a child on first use and destroyed
// with it, when it cancels every request still filed, so that no callback of those calls runs.

#include <QObject>

#include <map>
#include <memory>

class NQBaseDataEngine;

class NQNetworkingAutoCancelRequests : public QObject {
    Q_OBJECT
public:
    ~NQNetworkingAutoCancelRequests() override;

    // The registry of `owner`, made and attached on first use. Null for a null owner.
    static NQNetworkingAutoCancelRequests *forObject(QObject *owner);

    // Files the engine under the id; nothing when the engine is null or the id is 0.
    void setEngine(std::shared_ptr<NQBaseDataEngine> engine, quint64 requestID);
    // Forgets the id; nothing when it is not filed.
    void removeEngineWithRequestID(quint64 requestID);
    [[nodiscard]] std::size_t count() const { return m_requestEngines.size(); }

private:
    explicit NQNetworkingAutoCancelRequests(QObject *owner);
    std::map<quint64, std::shared_ptr<NQBaseDataEngine>> m_requestEngines;
};

// The registry attached to any object.
inline NQNetworkingAutoCancelRequests *networkingAutoCancelRequests(QObject *owner)
{
    return NQNetworkingAutoCancelRequests::forObject(owner);
}
