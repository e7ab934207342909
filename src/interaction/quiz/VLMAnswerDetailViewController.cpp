// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/quiz/VLMAnswerDetailViewController.h"

#include "core/ui/Sheet.h"
#include "interaction/quiz/VLMQuizMessages.h"
#include "interaction/quiz/VLMQuizViews.h"
#include "interaction/surveys/VLMSurveyDataEngine.h"

#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <limits>

namespace {

// Records remembered for recognising their echo.
constexpr qsizetype kKeptRecords = 8;

void styleButton(QPushButton *button, int grey, int radius, const QColor &titleColor, int fontSize)
{
    QFont font = button->font();
    font.setPixelSize(fontSize);
    button->setFont(font);
    ButtonStyle::filled(button, QColor(grey, grey, grey), titleColor, radius);
}

const QString kLight = QStringLiteral("rgb(250,250,249)");

} // namespace

VLMAnswerDetailViewController::VLMAnswerDetailViewController(UserSession &session, const LiveContext &live,
                                                             const VLMSurveyModel &survey, qsizetype onlineNumber,
                                                             QWidget *parent)
    : QDialog(parent), m_session(session), m_live(live), m_survey(survey)
{
    setObjectName(QStringLiteral("VLMAnswerDetailViewController"));
    // The sheet is a window of its own: it is named after the quiz set it runs.
    setWindowTitle(survey.title.isEmpty() ? QStringLiteral("答题") : survey.title);
    setWindowModality(Qt::WindowModal);
    m_statisTimer.setInterval(kStatisticsInterval);
    connect(&m_statisTimer, &QTimer::timeout, this, &VLMAnswerDetailViewController::statisTimerHandler);
    setUI();
    setOnlineNumber(onlineNumber);
    showTime();
    questionStatusChange();
}

VLMAnswerDetailViewController::~VLMAnswerDetailViewController()
{
    m_statisTimer.stop();
    forgetScreen();
}

void VLMAnswerDetailViewController::forgetScreen()
{
    PZSingleton *windows = PZSingleton::getInstance();
    if (windows->answerDetailVC() == this)
        windows->setAnswerDetailVC(nullptr);
}

void VLMAnswerDetailViewController::setUI()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->geometry().size() * 2 / 3);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("VLMAnswerDetailViewController{background:rgb(68,68,68);}"
                                 "QLabel{color:%1;}")
                      .arg(kLight));

    m_onlineLabel = new QLabel;
    m_progressLabel = new QLabel;
    m_questionTitle = new QLabel;
    m_questionTitle->setWordWrap(true);
    m_timeLabel = new QLabel;
    m_timeLabel->setStyleSheet(QStringLiteral("background:rgb(67,67,67);color:%1;padding:2px 8px;").arg(kLight));
    for (QLabel *label : {m_onlineLabel, m_progressLabel, m_questionTitle, m_timeLabel})
        label->setTextFormat(Qt::PlainText);

    m_backBtn = new QPushButton(QStringLiteral("返回"));
    m_lastBtn = new QPushButton(QStringLiteral("上一题"));
    m_nextBtn = new QPushButton(QStringLiteral("下一题"));
    m_reductionBtn = new QPushButton(QStringLiteral("-"));
    m_addBtn = new QPushButton(QStringLiteral("+"));
    m_pushQuestionBtn = new QPushButton(QStringLiteral("推送题目"));
    m_pushAnswerBtn = new QPushButton(QStringLiteral("发送答案"));
    for (QPushButton *b : {m_lastBtn, m_nextBtn})
        styleButton(b, 128, 20, QColor(255, 255, 254), 10);
    for (QPushButton *b : {m_reductionBtn, m_addBtn})
        styleButton(b, 119, 5, QColor(8, 8, 8), 13);
    for (QPushButton *b : {m_pushQuestionBtn, m_pushAnswerBtn, m_backBtn})
        styleButton(b, 119, 5, QColor(250, 250, 249), 13);

    connect(m_backBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::backBtnClick);
    connect(m_lastBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::lastBtnClick);
    connect(m_nextBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::nextBtnClick);
    connect(m_reductionBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::reductionBtnClick);
    connect(m_addBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::addBtnClick);
    connect(m_pushQuestionBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::pushQuestionBtnClick);
    connect(m_pushAnswerBtn, &QPushButton::clicked, this, &VLMAnswerDetailViewController::pushAnswerBtnClick);

    auto *top = new QHBoxLayout;
    top->addWidget(m_backBtn);
    top->addStretch(1);
    top->addWidget(m_onlineLabel);

    auto *rowsHolder = new QWidget;
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background:transparent;"));
    scroll->setWidget(rowsHolder);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lastBtn);
    bottom->addWidget(m_progressLabel);
    bottom->addWidget(m_nextBtn);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("答题时间")));
    bottom->addWidget(m_reductionBtn);
    bottom->addWidget(m_timeLabel);
    bottom->addWidget(m_addBtn);
    bottom->addStretch(1);
    bottom->addWidget(m_pushQuestionBtn);
    bottom->addWidget(m_pushAnswerBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_questionTitle);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);
    m_lastBtn->setEnabled(false);
    m_nextBtn->setEnabled(false);
}

void VLMAnswerDetailViewController::loadData()
{
    m_loading = true;
    HNQProgressHUD::showMessage(QStringLiteral("加载中"), this);
    QPointer<VLMAnswerDetailViewController> self(this);
    VLMSurveyDataEngine::getSurveyDetailWithControl(
        this, m_survey._id, [self](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (!self)
                return;
            self->m_loading = false;
            HNQProgressHUD::dismiss();
            if (error) {
                PZSingleton::showAlertWithContent(error->description, self->window());
                return;
            }
            self->m_dataSource = SurveyModels::questionsOf(reply);
            if (self->m_dataSource.isEmpty()) {
                // Nothing to show or push: every question control stays off.
                self->m_questionTitle->clear();
                self->m_progressLabel->setText(QStringLiteral("0/0"));
                self->questionStatusChange();
                return;
            }
            if (const std::optional<QJsonObject> data = std::exchange(self->m_socketData, std::nullopt)) {
                self->m_index = 0;
                self->switchQuestion();
                self->applySocketData(*data);
                return;
            }
            self->m_index = 0;
            self->switchQuestion();
        });
}

void VLMAnswerDetailViewController::setOnlineNumber(qsizetype count)
{
    m_onlineNumber = count;
    m_onlineLabel->setText(QStringLiteral("在线人数:%1").arg(count));
}

VLMQuestionModel *VLMAnswerDetailViewController::currentQuestion()
{
    return m_index >= 0 && m_index < m_dataSource.size() ? &m_dataSource[m_index] : nullptr;
}

QList<VLMAnswerTableCell *> VLMAnswerDetailViewController::rows() const
{
    QList<VLMAnswerTableCell *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *cell = qobject_cast<VLMAnswerTableCell *>(m_rows->itemAt(i)->widget()))
            out.append(cell);
    return out;
}

void VLMAnswerDetailViewController::switchQuestion()
{
    VLMQuestionModel *question = currentQuestion();
    if (!question)
        return;
    m_lastBtn->setEnabled(m_index != 0);
    m_nextBtn->setEnabled(m_index + 1 != m_dataSource.size());
    m_questionStatus = 1;
    for (VLMOptionModel &option : question->options)
        option.options_count.reset();
    questionStatusChange();
    m_questionTitle->setText(QuizViews::shownTitle(question->title));
    reloadRows();
    m_progressLabel->setText(QStringLiteral("%1/%2").arg(m_index + 1).arg(m_dataSource.size()));
}

void VLMAnswerDetailViewController::setQuestionStatus(int status)
{
    m_questionStatus = status;
    questionStatusChange();
}

void VLMAnswerDetailViewController::questionStatusChange()
{
    if (m_dataSource.isEmpty()) {
        m_pushQuestionBtn->setEnabled(false);
        m_pushAnswerBtn->setEnabled(false);
        m_lastBtn->setEnabled(false);
        m_nextBtn->setEnabled(false);
        return;
    }
    switch (m_questionStatus) {
    case 1:
        m_pushQuestionBtn->setEnabled(true);
        m_pushAnswerBtn->setEnabled(false);
        m_pushAnswerBtn->setText(QStringLiteral("发送答案"));
        break;
    case 2:
        m_pushQuestionBtn->setEnabled(false);
        m_pushAnswerBtn->setEnabled(true);
        m_pushAnswerBtn->setText(QStringLiteral("发送答案"));
        break;
    case 3:
        m_pushQuestionBtn->setEnabled(false);
        m_pushAnswerBtn->setEnabled(true);
        m_pushAnswerBtn->setText(QStringLiteral("关闭题目"));
        break;
    default:
        break;
    }
}

void VLMAnswerDetailViewController::reloadRows()
{
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const VLMQuestionModel *question = currentQuestion();
    if (!question)
        return;
    for (int i = 0; i < question->options.size(); ++i) {
        auto *cell = new VLMAnswerTableCell;
        cell->setIndex(i);
        cell->setOption(question->options.at(i));
        m_rows->insertWidget(i, cell);
    }
}

void VLMAnswerDetailViewController::showTime()
{
    m_timeLabel->setText(QString::number(m_time));
    m_reductionBtn->setEnabled(m_time > 1);
}

void VLMAnswerDetailViewController::reductionBtnClick()
{
    if (m_time <= 1)
        return;
    --m_time;
    showTime();
}

void VLMAnswerDetailViewController::addBtnClick()
{
    if (m_time < std::numeric_limits<int>::max())
        ++m_time;
    showTime();
}

void VLMAnswerDetailViewController::reportNotSent()
{
    HNQProgressHUD::showError(QStringLiteral("发送失败，请检查网络连接"), this);
}

bool VLMAnswerDetailViewController::sendRecord(const QJsonObject &record)
{
    if (QuizMessages::send(m_hub, QuizMessages::pushLayout(record)) != RoomSend::Written)
        return false; // quiz records are not kept while the room rejoins
    // Known again by its identity when the room echoes it, however the server wrote it out.
    m_sentRecords.append(QuizMessages::recordIdentity(record));
    if (m_sentRecords.size() > kKeptRecords)
        m_sentRecords.removeFirst();
    return true;
}

bool VLMAnswerDetailViewController::sendStep(const char *step)
{
    return sendRecord(QuizMessages::layoutRecord(m_session, QuizMessages::kNormal,
                                                 {{QStringLiteral("current_step"), QLatin1String(step)}}));
}

bool VLMAnswerDetailViewController::isOwnEcho(const QJsonObject &record)
{
    return m_sentRecords.removeOne(QuizMessages::recordIdentity(record));
}

void VLMAnswerDetailViewController::pushQuestionBtnClick()
{
    const VLMQuestionModel *question = currentQuestion();
    if (!question || m_questionStatus != 1)
        return;
    const QJsonObject record = QuizMessages::questionRecord(*question, m_dataSource.size(), m_index + 1, m_time,
                                                            QuizMessages::serverNow(m_session), false);
    if (!sendRecord(
            QuizMessages::layoutRecord(m_session, QuizMessages::kQuestion, {{QStringLiteral("question"), record}}))) {
        reportNotSent();
        return;
    }
    sendLiveQuestion();
}

void VLMAnswerDetailViewController::sendLiveQuestion()
{
    if (m_pushView)
        m_pushView->deleteLater();
    auto *banner = new VLMPushView(this);
    m_pushView = banner;
    banner->setGeometry(rect());
    banner->raise();
    banner->show();
    QPointer<VLMAnswerDetailViewController> self(this);
    QPointer<VLMPushView> weakBanner(banner);
    banner->setTimeEndBlock([self, weakBanner] {
        if (!self)
            return;
        self->setQuestionStatus(2);
        if (!self->sendStep(QuizMessages::kStepTimeUp))
            self->reportNotSent();
        if (weakBanner)
            weakBanner->deleteLater();
    });
    banner->setTimes(m_time);
    statisTimerHandler();
    startStatisTimer();
}

void VLMAnswerDetailViewController::statisTimerHandler()
{
    if (const VLMQuestionModel *question = currentQuestion())
        (void)QuizMessages::send(m_hub, QuizMessages::statisticsRequest(*question));
}

void VLMAnswerDetailViewController::startStatisTimer()
{
    m_statisTimer.stop();
    m_statisTimer.start();
}

void VLMAnswerDetailViewController::stopStatisTimer()
{
    m_statisTimer.stop();
}

void VLMAnswerDetailViewController::pullLiveSurveyStatisSuccess(const QJsonObject &message)
{
    const QJsonObject statistics =
        message.value(QStringLiteral("data")).toObject().value(QStringLiteral("statistics")).toObject();
    if (m_pushView)
        m_pushView->refreshProgressWith(statistics);
    VLMQuestionModel *question = currentQuestion();
    if (!question)
        return;
    for (VLMOptionModel &option : question->options)
        option.options_count = statistics;
    reloadRows();
}

void VLMAnswerDetailViewController::pushAnswerBtnClick()
{
    const VLMQuestionModel *question = currentQuestion();
    if (!question)
        return;
    if (m_questionStatus == 2) {
        const QJsonObject record = QuizMessages::questionRecord(*question, m_dataSource.size(), m_index, m_time,
                                                                QuizMessages::serverNow(m_session), true);
        if (!sendRecord(
                QuizMessages::layoutRecord(m_session, QuizMessages::kResult, {{QStringLiteral("question"), record}}))) {
            reportNotSent();
            return;
        }
        setQuestionStatus(3);
        return;
    }
    if (m_questionStatus == 3) {
        if (!sendStep(QuizMessages::kStepResultClosed)) {
            reportNotSent();
            return;
        }
        setQuestionStatus(1);
    }
}

void VLMAnswerDetailViewController::leaveOrMove(int step)
{
    stopStatisTimer();
    if (step == 0) {
        closeScreen();
        return;
    }
    m_index += step;
    switchQuestion();
}

void VLMAnswerDetailViewController::backBtnClick()
{
    if (m_questionStatus == 1) {
        leaveOrMove(0);
        return;
    }
    QPointer<VLMAnswerDetailViewController> self(this);
    Sheet::confirm(this, QStringLiteral("温馨提示"), QStringLiteral("确定要结束当前答题?"), [self] {
        if (!self)
            return;
        (void)self->sendStep(QuizMessages::kStepAbandoned);
        self->leaveOrMove(0);
    });
}

void VLMAnswerDetailViewController::lastBtnClick()
{
    if (m_index <= 0)
        return;
    if (m_questionStatus == 1) {
        leaveOrMove(-1);
        return;
    }
    QPointer<VLMAnswerDetailViewController> self(this);
    Sheet::confirm(this, QStringLiteral("温馨提示"), QStringLiteral("切换题目会立即结束用户当前答题"), [self] {
        if (!self || self->m_index <= 0)
            return;
        (void)self->sendStep(QuizMessages::kStepAbandoned);
        self->leaveOrMove(-1);
    });
}

void VLMAnswerDetailViewController::nextBtnClick()
{
    if (m_index + 1 >= m_dataSource.size())
        return;
    if (m_questionStatus == 1) {
        leaveOrMove(1);
        return;
    }
    QPointer<VLMAnswerDetailViewController> self(this);
    Sheet::confirm(this, QStringLiteral("温馨提示"), QStringLiteral("切换题目会立即结束用户当前答题"), [self] {
        if (!self || self->m_index + 1 >= self->m_dataSource.size())
            return;
        (void)self->sendStep(QuizMessages::kStepAbandoned);
        self->leaveOrMove(1);
    });
}

void VLMAnswerDetailViewController::liveAnswerLayoutDidChangeWith(const QJsonObject &data)
{
    const std::optional<QJsonObject> record = QuizMessages::receivedRecord(data, m_live);
    if (!record || isOwnEcho(*record))
        return;
    if (m_loading) {
        m_socketData = data; // applied once the questions are there
        return;
    }
    applySocketData(data);
}

void VLMAnswerDetailViewController::applySocketData(const QJsonObject &data)
{
    m_socketData.reset();
    const std::optional<QJsonObject> received = QuizMessages::receivedRecord(data, m_live);
    if (!received)
        return;
    const QJsonObject &record = *received;
    const QString qid =
        QuizMessages::textOf(record.value(QStringLiteral("question")).toObject().value(QStringLiteral("question_id")));
    for (qsizetype i = 0; i < m_dataSource.size(); ++i) {
        if (qid.isEmpty() || m_dataSource.at(i)._id != qid)
            continue;
        m_index = i;
        stopStatisTimer();
        switchQuestion();
    }
    if (m_dataSource.isEmpty())
        return;
    const QString layout = record.value(QStringLiteral("layout")).toString();
    if (layout == QLatin1String(QuizMessages::kQuestion)) {
        const double localNow = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        if (const std::optional<int> seconds =
                QuizMessages::countdownFor(record, localNow, m_session.serverClientDifftime())) {
            m_time = *seconds;
            showTime();
            sendLiveQuestion();
        }
    } else if (layout == QLatin1String(QuizMessages::kResult)) {
        setQuestionStatus(3);
    } else if (layout == QLatin1String(QuizMessages::kNormal)) {
        const QString step = QuizMessages::textOf(record.value(QStringLiteral("current_step")));
        if (step == QLatin1String(QuizMessages::kStepTimeUp))
            setQuestionStatus(2);
        else if (step == QLatin1String(QuizMessages::kStepResultClosed)
                 || step == QLatin1String(QuizMessages::kStepAbandoned))
            setQuestionStatus(1);
    }
}

void VLMAnswerDetailViewController::closeScreen()
{
    if (std::exchange(m_closed, true))
        return;
    stopStatisTimer();
    if (m_pushView)
        m_pushView->stop();
    forgetScreen();
    QDialog::reject();
    deleteLater();
}

void VLMAnswerDetailViewController::reject()
{
    // Escape and the window's close act like the back button.
    backBtnClick();
}

void VLMAnswerDetailViewController::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_pushView)
        m_pushView->setGeometry(rect());
}
