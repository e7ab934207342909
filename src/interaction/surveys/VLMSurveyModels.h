// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A live's surveys, their questions and answer options as the survey endpoints send them. The survey list and form
// show them; the live quiz runs a survey as a quiz set. Fields named like their JSON keys ("id" is `_id`, "release"
// `_release`); written back, a record yields the same keys and leaves out fields that never had a value. The fields
// marked local are the screens' own and never travel with the record.

#include "core/models/JsonModel.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

struct VLMOptionModel {
    QString _id;
    QString question_id;
    QString title;
    QString isrightkey; // "1": the right option of a quiz question
    QString sort;

    // local: "1" while chosen in the survey form; unset or anything else is not chosen
    QString isSelect;
    // local: the whole statistics record last received for the shown question (yes_count, wrong_count,
    // options_count), none until statistics arrive
    std::optional<QJsonObject> options_count;

    [[nodiscard]] bool isChosen() const { return isSelect == QLatin1String("1"); }

    VLM_JSON_MODEL(VLMOptionModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(question_id), VLM_FIELD(title),
                   VLM_FIELD(isrightkey), VLM_FIELD(sort))
};

struct VLMQuestionModel {
    QString _id;
    QString survey_id;
    QString sort_id;
    QString title;
    QString image;
    QString score;
    QString type; // "1" single choice, "2" multiple choice, "3" text, "4" number
    QString answer;
    QString introduction;
    QString is_must;
    QString type_text;
    QList<VLMOptionModel> options;
    QString yes_t_score;
    QString wrong_t_score;

    // local: the survey form's answer; none until first answered
    std::optional<QStringList> myAnswer;

    [[nodiscard]] bool answered() const { return myAnswer && !myAnswer->isEmpty(); }

    VLM_JSON_MODEL(VLMQuestionModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(survey_id), VLM_FIELD(sort_id),
                   VLM_FIELD(title), VLM_FIELD(image), VLM_FIELD(score), VLM_FIELD(type), VLM_FIELD(answer),
                   VLM_FIELD(introduction), VLM_FIELD(is_must), VLM_FIELD(type_text), VLM_FIELD(options),
                   VLM_FIELD(yes_t_score), VLM_FIELD(wrong_t_score))
};

struct VLMSurveyModel {
    QString _id;
    QString type;
    QString title;
    QString image;
    QString totalscore;
    QString difficulty;
    QString qrcode;
    QString has_time_limit;
    QString start_time; // "yyyy-MM-dd HH:mm:ss", local time
    QString end_time;
    QString has_number_limit;
    QString _release;
    QString is_show; // "1" published to the audience
    QString type_text;

    [[nodiscard]] bool published() const { return is_show == QLatin1String("1"); }

    VLM_JSON_MODEL(VLMSurveyModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(type), VLM_FIELD(title), VLM_FIELD(image),
                   VLM_FIELD(totalscore), VLM_FIELD(difficulty), VLM_FIELD(qrcode), VLM_FIELD(has_time_limit),
                   VLM_FIELD(start_time), VLM_FIELD(end_time), VLM_FIELD(has_number_limit),
                   VLM_FIELD_KEY(_release, "release"), VLM_FIELD(is_show), VLM_FIELD(type_text))
};

namespace SurveyModels {

// The records of a reply's list; entries that are no records are dropped.
[[nodiscard]] QList<VLMSurveyModel> surveysOf(const QJsonObject &reply);
[[nodiscard]] QList<VLMQuestionModel> questionsOf(const QJsonObject &reply);

// An integer written as text ("1", " 2"); 0 for anything else.
[[nodiscard]] qint64 integerOf(const QString &text);

} // namespace SurveyModels
