// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMRecordingTimeline.h"

#include <cmath>

namespace VLMRecordingTimeline {

double secondsOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && !std::isnan(value) ? value : 0.0;
}

double lengthOf(const VLMVideo2DModel &video)
{
    const double length = secondsOf(video.totaltime);
    return std::isfinite(length) && length > 0 ? length : 0.0;
}

double recordingTime(const QList<VLMVideo2DModel> &videos, qsizetype index, double position)
{
    double before = 0;
    for (qsizetype i = 0; i < index && i < videos.size(); ++i)
        before += lengthOf(videos.at(i));
    return before + position;
}

std::optional<Spot> spotOf(const QList<VLMVideo2DModel> &videos, double t)
{
    if (!(t >= 0))
        return std::nullopt;
    double sum = 0;
    for (qsizetype i = 0; i < videos.size(); ++i) {
        const double length = lengthOf(videos.at(i));
        sum += length;
        if (t < sum)
            return Spot{i, t - (sum - length)};
    }
    return std::nullopt;
}

std::optional<qsizetype> pageAt(const QList<VLMTimeLineModel> &pages, double t)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const VLMTimeLineModel &page = pages.at(i);
        if (t >= secondsOf(page.star) && t < secondsOf(page.end))
            return i;
    }
    return std::nullopt;
}

} // namespace VLMRecordingTimeline
