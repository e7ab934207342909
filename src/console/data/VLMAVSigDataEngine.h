// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/NQBaseDataEngine.h"

class VLMAVSigDataEngine {
public:
    VLMAVSigDataEngine() = delete;

    // GET "/api/v1/tlssig" with "user" and "room_id", and "webrtc" "1" for a live on the cloud path. The reply's
    // data.sig is the user's signature for the audio/video service; on the cloud path data.privMapEncrypt is the
    // room privilege string. Both are credentials: never logged. Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, const QString &userID, const QString &roomId,
                                                     bool cloudPath, NQResponseBlock complete);
};

class VLMIliveaccountDataEngine {
public:
    VLMIliveaccountDataEngine() = delete;

    // POST "iliveaccount" on the production API, whatever environment is chosen, without parameters: data.sdkappid
    // (integer text) is the older stack's application id and data.type its mode ("ilive"). Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> iliveaccountControl(QObject *control, NQResponseBlock complete);
};
