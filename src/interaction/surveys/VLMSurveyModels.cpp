// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyModels.h"

namespace SurveyModels {

QList<VLMSurveyModel> surveysOf(const QJsonObject &reply)
{
    return JsonModel::listFromJson<VLMSurveyModel>(reply.value(QStringLiteral("data")).toArray());
}

QList<VLMQuestionModel> questionsOf(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    return JsonModel::listFromJson<VLMQuestionModel>(data.value(QStringLiteral("questions")).toArray());
}

qint64 integerOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace SurveyModels
