// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey endpoints: form POSTs under the current environment's base URL that show nothing themselves; the
// caller reports an error. `model_id` is the id of the live whose surveys are meant; `type` is always "1".

#include "core/api/NQBaseDataEngine.h"

#include <optional>

class VLMSurveyDataEngine {
public:
    VLMSurveyDataEngine() = delete;

    // "/api/v2/getsurveylist": the live's surveys (data: list); `is_show` "1" asks the published ones only, none
    // asks every survey.
    static std::shared_ptr<NQBaseDataEngine> getSurveyListWithControl(QObject *control, const QString &modelId,
                                                                      const std::optional<QString> &isShow,
                                                                      NQResponseBlock complete);
    // "/api/v2/getsurveydetail": data.questions, each with its options.
    static std::shared_ptr<NQBaseDataEngine> getSurveyDetailWithControl(QObject *control, const QString &surveyId,
                                                                        NQResponseBlock complete);
    // "/api/v2/editsurveyisshow": publishes ("1") or withdraws ("0") a survey.
    static std::shared_ptr<NQBaseDataEngine> editSurveyIsShowWithControl(QObject *control, const QString &modelId,
                                                                         const QString &surveyId, const QString &isShow,
                                                                         NQResponseBlock complete);
    // "/api/v2/submitanswers": `answers` is the JSON text of [{"answer": [...], "qid": ...}].
    static std::shared_ptr<NQBaseDataEngine> submitAnswersWithControl(QObject *control, const QString &modelId,
                                                                      const QString &surveyId, const QString &answers,
                                                                      NQResponseBlock complete);
};
