// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/NQBaseDataEngine.h"

class VLMLiveDetailDataEngine {
public:
    VLMLiveDetailDataEngine() = delete;

    // POST "/api/v1/videodetail" with "video_id" (the empty text for none). The reply's data is the live's detail;
    // code 208 means the user must sign up for the live first. Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> liveID(QObject *control, const QString &liveID, NQResponseBlock complete);
};

class VLMLiveVideoDataEngine {
public:
    VLMLiveVideoDataEngine() = delete;

    // POST "videosign" on the production API, whatever environment is chosen: signs the user up for the live
    // (`type` "sign"), with the live's password when one is given. Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> videosignControl(QObject *control, const QString &videoId,
                                                              const QString &type,
                                                              const std::optional<QString> &password,
                                                              NQResponseBlock complete);
};
