// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the engine reports every two seconds while in the room: the processor load of the process and of the machine,
// the bytes sent and received, the round-trip time and loss from the camera publisher's and the subscription's
// statistics, and the network quality of the member and of each other member (worse for a while after the server
// reports a slow link).

#include "platform/av/CloudAvClient.h"
#include "platform/av/MediaRoomSession.h"

#include <QElapsedTimer>
#include <QHash>

#include <memory>

namespace av {

struct PeerStats;

class CallStatistics {
public:
    CallStatistics();
    ~CallStatistics();
    CallStatistics(const CallStatistics &) = delete;
    CallStatistics &operator=(const CallStatistics &) = delete;

    // The latest statistics of the camera publisher and of the subscription.
    void setUpStats(const PeerStats &stats);
    void setDownStats(const PeerStats &stats);
    void onSlowlink();

    // up: the camera is published; down: a subscription runs. Each present member of users gets a quality. While
    // the connection with the room server is lost (connected false) the member's quality is "down".
    void report(CloudAvClientDelegate *delegate, bool up, bool down, const QHash<QString, UserState> &users,
                bool connected = true);

private:
    std::unique_ptr<PeerStats> m_upStats;
    std::unique_ptr<PeerStats> m_downStats;
    QElapsedTimer m_slowlinkClock;
    quint64 m_lastCpuTicks = 0;
    quint64 m_lastSystemBusy = 0;
    quint64 m_lastSystemTotal = 0;
    QElapsedTimer m_cpuClock;
};

} // namespace av
