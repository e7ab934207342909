// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/data/VLMOnlineUserDataEngine.h"

#include "core/settings/AppSettings.h"

// Sends a speaker change for one member of a live as a form post, passing the three texts on as
// given.
std::shared_ptr<NQBaseDataEngine>
VLMOnlineUserDataEngine::changespeakerWithControl(QObject *control, const QString &liveId, const QString &speakerUasid,
                                                  const QString &isSpeaker, NQResponseBlock complete)
{
    const QVariantMap params{{QStringLiteral("live_id"), liveId},
                             {QStringLiteral("speaker_uasid"), speakerUasid},
                             {QStringLiteral("is_speaker"), isSpeaker}};
    // The host is joined to the path here and read from the settings on each call, so the helper
    // gets a full address where the live detail request gives it a bare path.
    const QString url = AppSettings::value(AppSettings::kProductionApiHost) + QStringLiteral("/api/v1/changespeaker");
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, url, params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
