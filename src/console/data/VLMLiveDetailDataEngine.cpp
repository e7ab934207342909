// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/data/VLMLiveDetailDataEngine.h"

// Posts a live's id through the shared API helper to get its detail; a null id is swapped for a
// non-null empty text before it goes into the parameters.
std::shared_ptr<NQBaseDataEngine> VLMLiveDetailDataEngine::liveID(QObject *control, const QString &liveID,
                                                                  NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/api/v1/videodetail"),
        {{QStringLiteral("video_id"), liveID.isNull() ? QString(QLatin1String("")) : liveID}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
