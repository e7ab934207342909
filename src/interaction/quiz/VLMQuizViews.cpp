// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/quiz/VLMQuizViews.h"

#include "core/models/ServerText.h"
#include "core/ui/ImageCatalogue.h"
#include "interaction/quiz/VLMQuizMessages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace {

QString formatNumber(const char *format, double a, double b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return QString::fromUtf8(text);
}

QString rgb(int r, int g, int b)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b);
}

QString shownCount(const QJsonValue &count)
{
    return ServerText::cut(QuizMessages::textOf(count), QuizViews::kMaxShownCountChars);
}

} // namespace

QString QuizViews::shownTitle(const QString &title)
{
    return ServerText::cut(title, kMaxShownTitleChars);
}

VLMSurveyTableCell::VLMSurveyTableCell(QWidget *parent) : QWidget(parent), m_title(new QLabel(this))
{
    setFixedHeight(50);
    m_title->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_title, 1);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("lineLabel"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(rgb(153, 153, 153)));
    layout->addWidget(line);
}

void VLMSurveyTableCell::setSurvey(const VLMSurveyModel &survey)
{
    m_title->setText(
        QStringLiteral("[%1]%2").arg(QuizViews::shownTitle(survey.type_text), QuizViews::shownTitle(survey.title)));
}

VLMAnswerTableCell::VLMAnswerTableCell(QWidget *parent)
    : QWidget(parent), m_title(new QLabel), m_progress(new QLabel), m_rightMark(new QLabel), m_track(new QWidget)
{
    setFixedHeight(60);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentView"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#contentView{background:%1;border-radius:5px;}").arg(rgb(87, 87, 87)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 2, 0, 2);
    outer->addWidget(content);
    auto *row = new QHBoxLayout(content);
    for (QLabel *label : {m_title, m_progress}) {
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color:%1;").arg(rgb(250, 250, 250)));
    }
    m_track->setFixedHeight(10);
    m_track->setMinimumWidth(80);
    m_bar = new QWidget(m_track);
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QStringLiteral("background:%1;").arg(rgb(55, 77, 54)));
    constexpr int kMarkSize = 20;
    m_rightMark->setObjectName(QStringLiteral("rightMark"));
    m_rightMark->setPixmap(ImageCatalogue::pixmap(QStringLiteral("icon_select"), QSize(kMarkSize, kMarkSize)));
    m_rightMark->setFixedSize(kMarkSize, kMarkSize);
    m_rightMark->setToolTip(QStringLiteral("正确答案"));
    m_rightMark->hide();
    auto *title = new QHBoxLayout;
    title->addWidget(m_title);
    title->addSpacing(6);
    title->addWidget(m_rightMark);
    title->addStretch(1);
    row->addLayout(title, 2);
    row->addWidget(m_track, 2);
    row->addWidget(m_progress, 1);
    placeBar();
}

void VLMAnswerTableCell::setOption(const VLMOptionModel &option)
{
    const QChar letter(u'A' + m_index);
    if (!option.options_count) {
        m_title->setText(QStringLiteral("%1:%2").arg(letter).arg(QuizViews::shownTitle(option.title)));
        m_rightMark->hide();
        m_progress->clear();
        m_fraction = 0;
        placeBar();
        return;
    }
    const QJsonObject &statistics = *option.options_count;
    const double total = QuizMessages::totalAnswers(statistics);
    const double count = QuizMessages::optionCount(statistics, option._id);
    const bool right = option.isrightkey == QLatin1String("1");
    m_title->setText(QStringLiteral("%1:%2").arg(letter).arg(QuizViews::shownTitle(option.title)));
    m_rightMark->setVisible(right);
    if (total > 0) {
        m_progress->setText(formatNumber("%.0f \n  %.0f %%", count, count / total * 100));
        m_fraction = qBound(0.0, count / total, 1.0);
    } else {
        m_progress->setText(formatNumber("%.0f \n  0 %%", count));
        m_fraction = 0;
    }
    placeBar();
}

void VLMAnswerTableCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void VLMAnswerTableCell::placeBar()
{
    // Made anew from the track's size each time, so a reused row keeps no old width.
    m_bar->setGeometry(0, 0, static_cast<int>(m_track->width() * m_fraction), m_track->height());
}

VLMPushView::VLMPushView(QWidget *parent) : QWidget(parent), m_timeLabel(new QLabel), m_resultLabel(new QLabel)
{
    setObjectName(QStringLiteral("VLMPushView"));
    setAttribute(Qt::WA_NoSystemBackground);
    // It holds the keyboard while it stands, as it holds the mouse.
    setFocusPolicy(Qt::StrongFocus);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomView"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#bottomView{background:rgba(25,25,25,204);}"));
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(bottom);
    auto *strip = new QVBoxLayout(bottom);
    for (QLabel *label : {m_timeLabel, m_resultLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color:white;"));
        strip->addWidget(label);
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &VLMPushView::tick);
}

void VLMPushView::setTimes(int seconds)
{
    m_times = m_timeCount = qMax(1, seconds);
    showTime();
    m_timer.start();
}

void VLMPushView::refreshProgressWith(const QJsonObject &statistics)
{
    const QJsonValue yes = statistics.value(QStringLiteral("yes_count"));
    const QJsonValue wrong = statistics.value(QStringLiteral("wrong_count"));
    // A count that is no whole number in range is shown as it came and adds nothing to the total.
    const qint64 sum = QuizMessages::countOf(yes).value_or(0) + QuizMessages::countOf(wrong).value_or(0);
    m_resultLabel->setText(
        QStringLiteral("答对：%1，答错：%2，总人数：%3").arg(shownCount(yes), shownCount(wrong)).arg(sum));
}

void VLMPushView::stop()
{
    m_timer.stop();
}

void VLMPushView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void VLMPushView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void VLMPushView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void VLMPushView::keyPressEvent(QKeyEvent *event)
{
    // Space would press the focused button, Return the default one, Escape leave the screen: none of them reaches
    // the screen under the banner.
    event->accept();
}

void VLMPushView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

bool VLMPushView::focusNextPrevChild(bool)
{
    // Tab does not move the keyboard to a control under the banner.
    return true;
}

void VLMPushView::tick()
{
    if (m_timeCount <= 0)
        return;
    --m_timeCount;
    if (m_timeCount <= 0) {
        m_timer.stop();
        showTime();
        if (auto block = std::exchange(m_timeEndBlock, {}))
            block();
        return;
    }
    showTime();
}

void VLMPushView::showTime()
{
    m_timeLabel->setText(QStringLiteral("倒计时 %1 秒").arg(m_timeCount));
}
