// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMLiveListDataEngine::getLiveListWithControl(QObject *control, int status,
                                                                                NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/desktop/v1/livelist"), {{QStringLiteral("live_status"), status}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
