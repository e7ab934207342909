// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording of a live (its context's liveInfo, the record_video_info) as playable videos and timed slide pages
// with absolute URLs signed by the session. A recording is one recorded file, a CDN folder whose "timeline.json" is the
// recording document, or the same document embedded in the detail:
//
//   { "medialist": { "video_2d": [ { "file", "title", "totaltime", ... }, ... ] },   (decides the videos alone)
//     "media": { "video_2d": "<file>" },                                            (only without "medialist")
//     "timeline": [ { "time": <ms, number or text>, "file", "page_fileid", "file_name" }, ... ] }
//
// Times are read as doubles; a page shows from its `time` until the next page's `time`, the last one for ever.

#include "core/models/VLMRecordingModels.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class LiveContext;
class UserSession;

class VLMRecordingLoader {
public:
    VLMRecordingLoader() = delete;

    // Largest "timeline.json" taken; a longer one fails the load.
    static constexpr qint64 kMaxDocumentBytes = 4 * 1024 * 1024;
    // Total time the fetch of "timeline.json" may take.
    static constexpr int kFetchTimeoutMs = 15000;

    using Callback = std::function<void(bool ok, const QList<VLMVideo2DModel> &videos,
                                        const std::optional<QList<VLMTimeLineModel>> &timeline)>;

    // Loads the recording of the live in `live` and calls back once, on the main thread: (yes, videos, timeline or
    // none) or (no, nothing, none). The fetch of a recording folder belongs to `owner`: when the owner is destroyed
    // first, or the context holds another live (or none) by the time the answer comes, the fetch is dropped and
    // nothing is called back. The session and the context must outlive the owner.
    static void getVideoArrWithCallback(QObject *owner, UserSession &session, const LiveContext &live,
                                        Callback callback);

    // The videos of a recording document whose relative files lie in the CDN folder `folder`.
    [[nodiscard]] static QList<VLMVideo2DModel> getVideo2dArrWith(const QJsonObject &document, const QString &folder,
                                                                  UserSession &session);
    // The timed pages of a recording document; relative page files lie in `folder` + "/images/".
    [[nodiscard]] static QList<VLMTimeLineModel> getTimeLineArrWith(const QJsonObject &document, const QString &folder,
                                                                    UserSession &session);
    // The playable URL of a video file: an http(s) address unchanged, else the signed URL of folder + "/" + file
    // (of the file alone without a folder).
    [[nodiscard]] static QString getVideoUrlWithUrl(const QString &file, const QString &folder, UserSession &session);

    // "%f" of a number of seconds (1.5 gives "1.500000").
    [[nodiscard]] static QString secondsText(double seconds);
};
