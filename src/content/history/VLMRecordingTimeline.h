// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one time line of a recording made of several videos played one after another, and its slide pages.
// A video's length is its `totaltime` (absent or not a number counts 0); the time line's second t lies in the first
// video whose end (the sum of the lengths up to and including it) is above t.

#include "core/models/VLMRecordingModels.h"

#include <QList>

#include <optional>

namespace VLMRecordingTimeline {

// The length of a video in seconds (0 when `totaltime` is absent or not a number).
[[nodiscard]] double lengthOf(const VLMVideo2DModel &video);

// The second of the time line at `position` seconds into video `index`.
[[nodiscard]] double recordingTime(const QList<VLMVideo2DModel> &videos, qsizetype index, double position);

struct Spot {
    qsizetype index = 0; // the video
    double offset = 0; // seconds into it
};
// Where the time line's second t is played; none at or past the end of the last video (and before 0).
[[nodiscard]] std::optional<Spot> spotOf(const QList<VLMVideo2DModel> &videos, double t);

// A page's interval bound (`star`, `end`, `time`) as a number.
[[nodiscard]] double secondsOf(const QString &text);
// The first page whose interval [star, end) holds t; none when no page does.
[[nodiscard]] std::optional<qsizetype> pageAt(const QList<VLMTimeLineModel> &pages, double t);

} // namespace VLMRecordingTimeline
