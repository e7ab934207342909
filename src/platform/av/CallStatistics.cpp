// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/CallStatistics.h"

#include "platform/av/WebRtcPeer.h"

#include <QFile>

#include <unistd.h>

namespace av {

namespace {

constexpr int kSlowlinkHoldMs = 5000;

int qualityFor(double rttMs, double lossPct)
{
    rttMs = std::max(rttMs, 0.0);
    if (lossPct < 1 && rttMs < 100)
        return 1;
    if (lossPct < 3 && rttMs < 200)
        return 2;
    if (lossPct < 8 && rttMs < 400)
        return 3;
    if (lossPct < 15)
        return 4;
    return 5;
}

bool readCpuTicks(quint64 *process)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return false;
    *process = fields.at(11).toULongLong() + fields.at(12).toULongLong();
    return true;
}

bool readSystemTicks(quint64 *busy, quint64 *total)
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 6)
        return false;
    quint64 sum = 0;
    for (int i = 1; i < fields.size(); ++i)
        sum += fields.at(i).toULongLong();
    const quint64 idle = fields.at(4).toULongLong() + fields.at(5).toULongLong();
    *total = sum;
    *busy = sum - idle;
    return true;
}

} // namespace

CallStatistics::CallStatistics() : m_upStats(std::make_unique<PeerStats>()), m_downStats(std::make_unique<PeerStats>())
{ }

CallStatistics::~CallStatistics() = default;

void CallStatistics::setUpStats(const PeerStats &stats)
{
    *m_upStats = stats;
}

void CallStatistics::setDownStats(const PeerStats &stats)
{
    *m_downStats = stats;
}

void CallStatistics::onSlowlink()
{
    m_slowlinkClock.start();
}

void CallStatistics::report(CloudAvClientDelegate *delegate, bool up, bool down, const QHash<QString, UserState> &users,
                            bool connected)
{
    Statistics statistics;
    quint64 ticks = 0, busy = 0, total = 0;
    if (readCpuTicks(&ticks) && m_cpuClock.isValid()) {
        const double seconds = m_cpuClock.elapsed() / 1000.0;
        const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
        if (seconds > 0)
            statistics.appCpu = uint(std::lround(100.0 * (ticks - m_lastCpuTicks) * tick / seconds));
    }
    if (readSystemTicks(&busy, &total) && total > m_lastSystemTotal && m_lastSystemTotal)
        statistics.systemCpu =
            uint(std::lround(100.0 * double(busy - m_lastSystemBusy) / double(total - m_lastSystemTotal)));
    m_lastCpuTicks = ticks;
    m_lastSystemBusy = busy;
    m_lastSystemTotal = total;
    m_cpuClock.start();

    statistics.rtt = uint(std::max(0.0, m_upStats->rttMs));
    statistics.upLoss = up ? uint(std::lround(m_upStats->upLossPct)) : 0;
    statistics.downLoss = down ? uint(std::lround(m_downStats->downLossPct)) : 0;
    statistics.sentBytes = (up ? m_upStats->bytesSent : 0);
    statistics.receivedBytes = (down ? m_downStats->bytesReceived : 0);

    const bool slow = m_slowlinkClock.isValid() && m_slowlinkClock.elapsed() < kSlowlinkHoldMs;
    QualityInfo local;
    local.quality = qualityFor(statistics.rtt, std::max(statistics.upLoss, statistics.downLoss));
    if (slow)
        local.quality = std::max(local.quality, 4);
    if (!connected)
        local.quality = QualityInfo::kDown;
    QList<QualityInfo> remote;
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        if (it.value().present)
            remote.append({it.key(), connected ? std::max(qualityFor(statistics.rtt, statistics.downLoss), slow ? 4 : 0)
                                               : QualityInfo::kDown});
    if (delegate) {
        delegate->onStatistics(statistics);
        delegate->onNetworkQuality(local, remote);
    }
}

} // namespace av
