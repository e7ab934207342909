// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

#include "core/api/NQBaseDataEngine.h"

class VLMOnlineUserDataEngine {
public:
    VLMOnlineUserDataEngine() = delete;

    // POST "changespeaker" on the production API, whatever environment is chosen: gives the member the speaker role
    // of the live (`isSpeaker` "1") or takes it away ("0"). Shows nothing itself.
    static std::shared_ptr<NQBaseDataEngine> changespeakerWithControl(QObject *control, const QString &liveId,
                                                                      const QString &speakerUasid,
                                                                      const QString &isSpeaker,
                                                                      NQResponseBlock complete);
};
