// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMCreateLiveDataEngine.h"

namespace {

std::shared_ptr<NQBaseDataEngine> post(const QString &endpoint, const QVariantMap &params, QObject *control,
                                       NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, ProductionApi::url(endpoint), params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

template <class M> QList<std::shared_ptr<M>> modelsFromReply(const QJsonObject &reply)
{
    QList<std::shared_ptr<M>> models;
    for (const M &model : JsonModel::listFromJson<M>(reply.value(QStringLiteral("data")).toArray()))
        models.append(std::make_shared<M>(model));
    return models;
}

} // namespace

std::shared_ptr<NQBaseDataEngine> VLMCreateLiveDataEngine::companydiseaseWithcompany_id(const QString &companyId,
                                                                                        QObject *control,
                                                                                        NQResponseBlock complete)
{
    return post(QStringLiteral("companydisease"), {{QStringLiteral("company_id"), companyId}}, control,
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMCreateLiveDataEngine::userrelationsWithType(const QString &type, QObject *control,
                                                                                 NQResponseBlock complete)
{
    return post(QStringLiteral("userrelations"),
                {{QStringLiteral("type"), type},
                 {QStringLiteral("page"), QStringLiteral("1")},
                 {QStringLiteral("page_count"), QStringLiteral("10000")}},
                control, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMCreateLiveDataEngine::creatLiveWithparm(const QVariantMap &parm, QObject *control,
                                                                             NQResponseBlock complete)
{
    return post(QStringLiteral("live/create"), parm, control, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine> VLMCreateLiveDataEngine::companySeeting(const QString &companyId, QObject *control,
                                                                          NQResponseBlock complete)
{
    return post(QStringLiteral("companyseeting"), {{QStringLiteral("company_id"), companyId}}, control,
                std::move(complete));
}

VLMDiseaseList VLMCreateLiveDataEngine::diseasesFromReply(const QJsonObject &reply)
{
    return modelsFromReply<VLMDiseaseModel>(reply);
}

VLMSpeakList VLMCreateLiveDataEngine::speakersFromReply(const QJsonObject &reply)
{
    return modelsFromReply<VLMSpeakModel>(reply);
}
