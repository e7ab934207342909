// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyListController.h"

#include "core/models/JsonModel.h"

#include <QSet>

VLMSurveyListControllerDelegate::~VLMSurveyListControllerDelegate() = default;

namespace {

QString idOf(const QJsonObject &survey)
{
    QString id;
    return JsonModel::read(survey.value(QStringLiteral("id")), id) ? id : QString();
}

} // namespace

VLMSurveyListController::VLMSurveyListController(VLMSurveyListControllerDelegate *delegate, QWidget *parent)
    : QWidget(parent), m_delegate(delegate)
{
    setObjectName(QStringLiteral("VLMSurveyListController"));
}

void VLMSurveyListController::socketSurveyChangeWith(const QJsonArray &items, bool hostOrCompere)
{
    if (!hostOrCompere) {
        m_surveys.clear();
        for (const QJsonValue &item : items)
            if (item.isObject())
                m_surveys.append(item.toObject());
        return;
    }
    QSet<QString> shown;
    for (const QJsonValue &item : items)
        if (const QString id = idOf(item.toObject()); !id.isEmpty())
            shown.insert(id);
    for (QJsonObject &survey : m_surveys)
        survey.insert(QStringLiteral("is_show"),
                      shown.contains(idOf(survey)) ? QStringLiteral("1") : QStringLiteral("0"));
}

void VLMSurveyListController::openSurvey(qsizetype row)
{
    if (m_delegate && row >= 0 && row < m_surveys.size())
        m_delegate->selectSurvey(m_surveys.at(row));
}

VLMSurveyController::VLMSurveyController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSurveyController"));
}
