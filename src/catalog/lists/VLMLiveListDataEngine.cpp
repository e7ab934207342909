// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "lists/VLMLiveListDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMLiveListDataEngine::getLiveListWithControl(QObject *control, int status,
                                                                                NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, 0, QStringLiteral("/desktop/v1/livelist"),
                                                    {{QStringLiteral("live_status"), status}},
                                                    NQAPIBaseRequestDataModel::FormPost, 0, {}, std::move(complete));
}
