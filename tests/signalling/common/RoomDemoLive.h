// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Demo live 501 as the room tests, benchmarks and the fuzz target see it: its room and the members with a role in it.

#include "core/models/ReplyModels.h"

namespace roomtest {

inline constexpr char kRoomId[] = "880501"; // demo live 501: host 10001, compere 10002, speaker 10003
inline constexpr char kHost[] = "10001";
inline constexpr char kCompere[] = "10002";
inline constexpr char kSpeaker[] = "10003";
inline constexpr char kGuest[] = "10004";
inline constexpr char kViewer[] = "10005";

// The live's detail: the host, one compere and one speaker; `cloudPath` picks the media path.
inline LiveDetailModel demoLive(bool cloudPath)
{
    LiveDetailModel live;
    live.video._id = QStringLiteral("501");
    live.video.room_id = QLatin1String(kRoomId);
    live.video_sign = QStringLiteral("s");
    live.setupview.is_trtc = cloudPath ? QStringLiteral("1") : QStringLiteral("0");
    LecturerModel host;
    host._id = QLatin1String(kHost);
    live.zhubo = {host};
    LecturerModel compere;
    compere._id = QLatin1String(kCompere);
    live.zhuchiren = {compere};
    LecturerModel speaker;
    speaker.uasid = QLatin1String(kSpeaker);
    live.speak = {speaker};
    return live;
}

} // namespace roomtest
