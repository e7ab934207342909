// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyDataEngine.h"

namespace {

std::shared_ptr<NQBaseDataEngine> post(QObject *control, const char *path, const QVariantMap &params,
                                       NQResponseBlock complete)
{
    return NQBaseDataEngine::callAPIWithServiceType(control, NQServiceType::Main, QLatin1String(path), params,
                                                    NQAPIBaseRequestDataModel::FormPost, NQAlertType::None, {},
                                                    std::move(complete));
}

const QString kType = QStringLiteral("1");

} // namespace

std::shared_ptr<NQBaseDataEngine> VLMSurveyDataEngine::getSurveyListWithControl(QObject *control,
                                                                                const QString &modelId,
                                                                                const std::optional<QString> &isShow,
                                                                                NQResponseBlock complete)
{
    QVariantMap params{{QStringLiteral("type"), kType}, {QStringLiteral("model_id"), modelId}};
    if (isShow)
        params.insert(QStringLiteral("is_show"), *isShow);
    return post(control, "/api/v2/getsurveylist", params, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSurveyDataEngine::getSurveyDetailWithControl(QObject *control, const QString &surveyId, NQResponseBlock complete)
{
    return post(control, "/api/v2/getsurveydetail", {{QStringLiteral("survey_id"), surveyId}}, std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSurveyDataEngine::editSurveyIsShowWithControl(QObject *control, const QString &modelId, const QString &surveyId,
                                                 const QString &isShow, NQResponseBlock complete)
{
    return post(control, "/api/v2/editsurveyisshow",
                {{QStringLiteral("type"), kType},
                 {QStringLiteral("model_id"), modelId},
                 {QStringLiteral("survey_id"), surveyId},
                 {QStringLiteral("is_show"), isShow}},
                std::move(complete));
}

std::shared_ptr<NQBaseDataEngine>
VLMSurveyDataEngine::submitAnswersWithControl(QObject *control, const QString &modelId, const QString &surveyId,
                                              const QString &answers, NQResponseBlock complete)
{
    return post(control, "/api/v2/submitanswers",
                {{QStringLiteral("type"), kType},
                 {QStringLiteral("model_id"), modelId},
                 {QStringLiteral("survey_id"), surveyId},
                 {QStringLiteral("answers"), answers}},
                std::move(complete));
}
