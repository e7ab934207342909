// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The company catalog's calls and the live sign-up, on the production API whatever environment is chosen (the
// production host is a setting, so the demo and the tests point it at the stand-in). Shows nothing itself; each
// call is cancelled when `control` goes away.

#include "core/api/NQBaseDataEngine.h"

#include <optional>

namespace ProductionApi {
// The production API's address of an endpoint: the production host, "/api/v1/", the endpoint's name.
[[nodiscard]] QString url(const QString &endpoint);
} // namespace ProductionApi

class UserSession;

class VLMLiveVideoDataEngine {
public:
    VLMLiveVideoDataEngine() = delete;

    // "livevideo": the company's catalog rows of one department (`disease_id` as given), for the company of the
    // session's user at the moment of the call.
    static std::shared_ptr<NQBaseDataEngine> liveVideoWithDisease_id(const UserSession &session,
                                                                     const QString &diseaseId, QObject *control,
                                                                     NQResponseBlock complete);
    // "morevideo": page `page` (from 1) of one group of that catalog.
    static std::shared_ptr<NQBaseDataEngine> morevideoWithDisease_id(const UserSession &session,
                                                                     const QString &diseaseId, const QString &groupId,
                                                                     quint64 page, QObject *control,
                                                                     NQResponseBlock complete);
    // "videosign": signs the user up for the live (`type` "sign"), with the live's password when one is given;
    // without one the request carries no password field at all.
    static std::shared_ptr<NQBaseDataEngine> videosignControl(QObject *control, const QString &videoId,
                                                              const QString &type,
                                                              const std::optional<QString> &password,
                                                              NQResponseBlock complete);
};
