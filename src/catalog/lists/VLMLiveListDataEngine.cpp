// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "lists/VLMLiveListDataEngine.h"

#include "net/ProvisionalApi.h"

void VLMLiveListDataEngine::getLiveListWithControl(QObject *control, int status, ApiCompletion complete)
{
    ProvisionalApi::post(control, QStringLiteral("/desktop/v1/livelist"),
                         {{QStringLiteral("live_status"), status}}, std::move(complete));
}
