// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/sharing/VLMEmailInviteDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMEmailInviteDataEngine::sendEamilInviteWithControl(QObject *control,
                                                                                       const QString &liveID,
                                                                                       const QStringList &emails,
                                                                                       NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QStringLiteral("/api/v1/send/intive"),
                                                    {{QStringLiteral("emailstr"), emails.join(QLatin1Char(','))},
                                                     {QStringLiteral("intive_way"), QStringLiteral("email")},
                                                     {QStringLiteral("substance_type"), QStringLiteral("live")},
                                                     {QStringLiteral("intive_id"), liveID}},
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}
