// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMServerTimeDataEngine.h"

// Sends a form POST without parameters to a bare path and hands the reply to `complete`, with
// alert type None.
std::shared_ptr<NQBaseDataEngine> VLMServerTimeDataEngine::control(QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, QStringLiteral("/api/v1/server/timestamp"), {},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}
