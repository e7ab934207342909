// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMCompanyDataEngine.h"

std::shared_ptr<NQBaseDataEngine> VLMCompanyDataEngine::getMyCreatLiveWith(quint64 type, quint64 lastId,
                                                                           QObject *control, NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(
        control, NQServiceType::Main, ProductionApi::url(QStringLiteral("live/mycreate")),
        {{QStringLiteral("last_id"), QString::number(lastId)},
         {QStringLiteral("type"), QString::number(type)},
         {QStringLiteral("count"), QStringLiteral("10")}},
        NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {}, std::move(complete));
}

quint64 VLMCompanyDataEngine::lastIdNumber(const QString &text)
{
    bool ok = false;
    const quint64 number = text.trimmed().toULongLong(&ok);
    return ok ? number : 0;
}
