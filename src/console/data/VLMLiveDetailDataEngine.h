// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/NQBaseDataEngine.h"
#include "core/api/VLMLiveVideoDataEngine.h"

class VLMLiveDetailDataEngine {
public:
    VLMLiveDetailDataEngine() = delete;

    // POST "/api/v1/videodetail" with "video_id" (the empty text for none). The reply's data is the live's detail;
    // code 208 means the user must sign up for the live first. Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> liveID(QObject *control, const QString &liveID, NQResponseBlock complete);
};
