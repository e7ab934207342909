// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey list and one survey's form over the live console, each laid over the whole console view. The console
// stays the room hub's delegate and hands survey changes on to a shown list. The rows and the form's questions come
// with the surveys' own work.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class VLMSurveyListControllerDelegate {
public:
    virtual ~VLMSurveyListControllerDelegate();
    // A survey was opened from the list.
    virtual void selectSurvey(const QJsonObject &survey) = 0;
};

class VLMSurveyListController : public QWidget {
    Q_OBJECT
public:
    explicit VLMSurveyListController(VLMSurveyListControllerDelegate *delegate, QWidget *parent = nullptr);

    void setSurveys(const QList<QJsonObject> &surveys) { m_surveys = surveys; }
    [[nodiscard]] const QList<QJsonObject> &surveys() const { return m_surveys; }

    // A survey change (the surveys now shown to the audience). For a host or compere the list stays and each
    // survey's "is_show" becomes "1" when it is among the received ones, else "0"; anyone else gets the received
    // surveys as the list.
    void socketSurveyChangeWith(const QJsonArray &items, bool hostOrCompere);

    void openSurvey(qsizetype row);

private:
    VLMSurveyListControllerDelegate *m_delegate = nullptr;
    QList<QJsonObject> m_surveys;
};

class VLMSurveyController : public QWidget {
    Q_OBJECT
public:
    explicit VLMSurveyController(QWidget *parent = nullptr);

    // The chosen survey, before the form is shown.
    void setSurvey(const QJsonObject &survey) { m_survey = survey; }
    [[nodiscard]] const QJsonObject &survey() const { return m_survey; }

private:
    QJsonObject m_survey;
};
