// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The survey form over the live console: a member answers one survey, one question at a time, with a counter and
// previous and next buttons. Submitting checks the answering time on the server clock and the required questions,
// then sends every answer as one JSON text. Host and comperes may read a survey but not submit it. The form reads
// the server clock from the session and the live and the user's roles from the console's live context (`live`);
// it lies on that console and goes with it.

#include "interaction/common/OverlayPanel.h"
#include "interaction/surveys/VLMSurveyModels.h"

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <optional>

class LiveContext;
class QLabel;
class QPushButton;
class UserSession;
class VLMFillNumberView;
class VLMMoreSelectView;
class VLMQAView;

class VLMSurveyController : public OverlayPanel {
    Q_OBJECT
public:
    VLMSurveyController(UserSession &session, const LiveContext &live, QWidget *console);

    // The console's survey choice: a form for the survey over the console, loading its questions.
    static VLMSurveyController *addSurveyWith(QWidget *console, const VLMSurveyModel &survey, UserSession &session,
                                              const LiveContext &live);

    void setSurvey(const VLMSurveyModel &survey) { m_survey = survey; }
    [[nodiscard]] const VLMSurveyModel &survey() const { return m_survey; }
    void loadData();

    void lastBtnClick();
    void nextBtnClick();
    void submitBtnClick();
    void closeBtnClick();

    // Why the survey cannot be answered at the server time `now` (seconds since 1970); none inside its window.
    [[nodiscard]] static std::optional<QString> timeRefusal(const VLMSurveyModel &survey, double now);
    // The answers text of the questions, or the alert naming the first required question left unanswered.
    struct Answers {
        std::optional<QString> json;
        QString refusal;
    };
    [[nodiscard]] static Answers answersOf(const QList<VLMQuestionModel> &questions);

    [[nodiscard]] QList<VLMQuestionModel> &dataSource() { return m_dataSource; }
    [[nodiscard]] qsizetype index() const { return m_index; }
    [[nodiscard]] QLabel *countLabel() const { return m_countLabel; }
    [[nodiscard]] QPushButton *lastBtn() const { return m_lastBtn; }
    [[nodiscard]] QPushButton *nextBtn() const { return m_nextBtn; }
    [[nodiscard]] QPushButton *submitBtn() const { return m_submitBtn; }
    [[nodiscard]] VLMMoreSelectView *selectView() const { return m_selectView; }
    [[nodiscard]] VLMQAView *qaView() const { return m_qaView; }
    [[nodiscard]] VLMFillNumberView *fullNumberView() const { return m_fullNumberView; }

private:
    void switchQuestion();
    void alert(const QString &text);
    // A request's completion: the overlay goes, an error is shown, and `done` runs with the reply on success
    // while the form still exists.
    NQResponseBlock whenAnswered(std::function<void(const QJsonObject &)> done);

    UserSession &m_session;
    const LiveContext &m_live;
    VLMSurveyModel m_survey;
    QList<VLMQuestionModel> m_dataSource;
    qsizetype m_index = 0;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_lastBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
    QPushButton *m_submitBtn = nullptr;
    VLMQAView *m_qaView = nullptr;
    VLMFillNumberView *m_fullNumberView = nullptr;
    VLMMoreSelectView *m_selectView = nullptr;
};
