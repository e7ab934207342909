// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/surveys/VLMSurveyController.h"

#include "core/ui/Sheet.h"
#include "interaction/surveys/VLMSurveyAnswerViews.h"
#include "interaction/surveys/VLMSurveyDataEngine.h"
#include "interaction/surveys/VLMSurveyListController.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Seconds since 1970 of a local "yyyy-MM-dd HH:mm:ss"; 0 when missing or in another form.
double secondsOf(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? static_cast<double>(time.toSecsSinceEpoch()) : 0;
}

} // namespace

VLMSurveyController::VLMSurveyController(UserSession &session, const LiveContext &live, QWidget *console)
    : OverlayPanel(console), m_session(session), m_live(live)
{
    setObjectName(QStringLiteral("VLMSurveyController"));
    m_countLabel = new QLabel;
    m_lastBtn = new QPushButton(QStringLiteral("上一题"));
    m_nextBtn = new QPushButton(QStringLiteral("下一题"));
    m_submitBtn = new QPushButton(QStringLiteral("提交"));
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeBtn"));
    m_submitBtn->setMinimumSize(88, 30);
    ButtonStyle::filled(m_submitBtn, QColor(0, 148, 140));
    for (QPushButton *b : {m_lastBtn, m_nextBtn})
        b->setStyleSheet(QStringLiteral("QPushButton{color:rgb(0,148,140);font-size:15px;}"
                                        "QPushButton:disabled{color:rgb(180,180,180);}"));
    m_countLabel->setStyleSheet(QStringLiteral("color:black;"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    auto *stack = new QStackedLayout(content);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_qaView = new VLMQAView;
    m_fullNumberView = new VLMFillNumberView;
    m_selectView = new VLMMoreSelectView;
    for (QWidget *view : {static_cast<QWidget *>(m_qaView), static_cast<QWidget *>(m_fullNumberView),
                          static_cast<QWidget *>(m_selectView)}) {
        stack->addWidget(view);
        view->hide();
    }

    auto *top = new QHBoxLayout;
    top->addWidget(m_countLabel);
    top->addStretch(1);
    top->addWidget(close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lastBtn);
    bottom->addStretch(1);
    bottom->addWidget(m_submitBtn);
    bottom->addStretch(1);
    bottom->addWidget(m_nextBtn);
    auto *layout = new QVBoxLayout(bjView());
    layout->addLayout(top);
    layout->addWidget(content, 1);
    layout->addLayout(bottom);

    connect(m_lastBtn, &QPushButton::clicked, this, &VLMSurveyController::lastBtnClick);
    connect(m_nextBtn, &QPushButton::clicked, this, &VLMSurveyController::nextBtnClick);
    connect(m_submitBtn, &QPushButton::clicked, this, &VLMSurveyController::submitBtnClick);
    connect(close, &QPushButton::clicked, this, &VLMSurveyController::closeBtnClick);

    // Host and comperes may read a survey but not answer it.
    m_submitBtn->setVisible(!VLMSurveyListController::hostOrCompere(m_live));
    m_countLabel->setText(QStringLiteral("0/0"));
    m_lastBtn->setEnabled(false);
    m_nextBtn->setEnabled(false);
}

VLMSurveyController *VLMSurveyController::addSurveyWith(QWidget *console, const VLMSurveyModel &survey,
                                                        UserSession &session, const LiveContext &live)
{
    auto *form = new VLMSurveyController(session, live, console);
    form->setSurvey(survey);
    form->show();
    form->loadData();
    return form;
}

void VLMSurveyController::alert(const QString &text)
{
    PZSingleton::showAlertWithContent(text, window());
}

NQResponseBlock VLMSurveyController::whenAnswered(std::function<void(const QJsonObject &)> done)
{
    QPointer<VLMSurveyController> self(this);
    return [self, done = std::move(done)](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        HNQProgressHUD::dismiss();
        if (!self)
            return;
        if (error) {
            self->alert(error->description); // the form stays open as it is
            return;
        }
        done(reply);
    };
}

void VLMSurveyController::loadData()
{
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    VLMSurveyDataEngine::getSurveyDetailWithControl(this, m_survey._id, whenAnswered([this](const QJsonObject &reply) {
                                                        m_dataSource = SurveyModels::questionsOf(reply);
                                                        m_index = 0;
                                                        switchQuestion();
                                                    }));
}

void VLMSurveyController::switchQuestion()
{
    const qsizetype count = m_dataSource.size();
    m_countLabel->setText(QStringLiteral("%1/%2").arg(count ? m_index + 1 : 0).arg(count));
    m_lastBtn->setEnabled(m_index > 0);
    m_nextBtn->setEnabled(m_index + 1 < count);
    m_qaView->hide();
    m_fullNumberView->hide();
    m_selectView->hide();
    if (m_index < 0 || m_index >= count)
        return;
    VLMQuestionModel *question = &m_dataSource[m_index];
    if (question->type == QLatin1String("1") || question->type == QLatin1String("2")) {
        m_selectView->setQuestion(question);
        m_selectView->show();
    } else if (question->type == QLatin1String("3")) {
        m_qaView->setQuestion(question);
        m_qaView->show();
    } else if (question->type == QLatin1String("4")) {
        m_fullNumberView->setQuestion(question);
        m_fullNumberView->show();
    }
    // A question of another kind has no answer view; it can only be skipped.
}

void VLMSurveyController::lastBtnClick()
{
    if (m_index <= 0)
        return;
    --m_index;
    switchQuestion();
}

void VLMSurveyController::nextBtnClick()
{
    if (m_index + 1 >= m_dataSource.size())
        return;
    ++m_index;
    switchQuestion();
}

std::optional<QString> VLMSurveyController::timeRefusal(const VLMSurveyModel &survey, double now)
{
    if (SurveyModels::integerOf(survey.has_time_limit) == 0)
        return std::nullopt;
    if (now < secondsOf(survey.start_time))
        return QStringLiteral("答题时间还没开始，答题开始时间：%1").arg(survey.start_time);
    if (now > secondsOf(survey.end_time))
        return QStringLiteral("答题时间已结束");
    return std::nullopt;
}

VLMSurveyController::Answers VLMSurveyController::answersOf(const QList<VLMQuestionModel> &questions)
{
    QJsonArray answers;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const VLMQuestionModel &question = questions.at(i);
        if (SurveyModels::integerOf(question.is_must) == 1 && !question.answered())
            return {std::nullopt, QStringLiteral("第%1是必答题，请作答").arg(i + 1)};
        if (question.answered())
            answers.append(QJsonObject{{QStringLiteral("answer"), QJsonArray::fromStringList(*question.myAnswer)},
                                       {QStringLiteral("qid"), question._id}});
    }
    return {PZTools::dataTOjsonString(answers), QString()};
}

void VLMSurveyController::submitBtnClick()
{
    const double now =
        static_cast<double>(QDateTime::currentSecsSinceEpoch()) + static_cast<double>(m_session.serverClientDifftime());
    if (const std::optional<QString> refusal = timeRefusal(m_survey, now)) {
        alert(*refusal);
        return;
    }
    const Answers answers = answersOf(m_dataSource);
    if (!answers.json) {
        alert(answers.refusal);
        return;
    }
    const auto &live = m_live.liveInfo();
    HNQProgressHUD::showMessage(QStringLiteral("提交中"), this);
    VLMSurveyDataEngine::submitAnswersWithControl(this, live ? live->video._id : QString(), m_survey._id, *answers.json,
                                                  whenAnswered([this](const QJsonObject &) {
                                                      HNQProgressHUD::showSuccess(QStringLiteral("提交成功"),
                                                                                  parentWidget());
                                                      removeFromParent();
                                                  }));
}

void VLMSurveyController::closeBtnClick()
{
    QPointer<VLMSurveyController> self(this);
    Sheet::confirm(window(), QStringLiteral("提示"), QStringLiteral("你确定要退出本次调研吗？"), [self] {
        if (self)
            self->removeFromParent();
    });
}
