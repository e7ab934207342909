// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The small views of the live quiz: the quiz-set row of the quiz window, the option row of the question screen
// (letter, title, right-answer mark once statistics arrived, count, share and bar) and the countdown banner that
// covers the question screen while the answering time runs.

#include "interaction/surveys/VLMSurveyModels.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace QuizViews {
// Longest part of a quiz set's, question's or option's title shown, in UTF-16 units: far more than a question is
// written with, short enough that a title of megabytes sent in a room record cannot hold the window laying it out.
inline constexpr qsizetype kMaxShownTitleChars = 500;
// Longest part of an answer count shown (a count is a number; a text sent in its place is cut).
inline constexpr qsizetype kMaxShownCountChars = 20;
// The title as shown: cut to kMaxShownTitleChars with "…", a character never split.
[[nodiscard]] QString shownTitle(const QString &title);
} // namespace QuizViews

class VLMSurveyTableCell : public QWidget {
    Q_OBJECT
public:
    explicit VLMSurveyTableCell(QWidget *parent = nullptr);
    // "[<type_text>]<title>"
    void setSurvey(const VLMSurveyModel &survey);
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title = nullptr;
};

class VLMAnswerTableCell : public QWidget {
    Q_OBJECT
public:
    explicit VLMAnswerTableCell(QWidget *parent = nullptr);
    // The row number (from 0) picks the letter; set before the option.
    void setIndex(int index) { m_index = index; }
    void setOption(const VLMOptionModel &option);

    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *progressLabel() const { return m_progress; }
    // The check mark beside the right answer's title (a picture: no font here draws the emoji); shown only on the
    // right answer's row once the statistics are in.
    [[nodiscard]] QLabel *rightMark() const { return m_rightMark; }
    // The bar's share of its track, 0 to 1.
    [[nodiscard]] double barFraction() const { return m_fraction; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBar();

    int m_index = 0;
    double m_fraction = 0;
    QLabel *m_title = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_rightMark = nullptr;
    QWidget *m_track = nullptr;
    QWidget *m_bar = nullptr;
};

class VLMPushView : public QWidget {
    Q_OBJECT
public:
    explicit VLMPushView(QWidget *parent = nullptr);

    // Starts the countdown from `seconds` (1 or more), one tick a second; the end block runs once at 0.
    void setTimes(int seconds);
    void setTimeEndBlock(std::function<void()> block) { m_timeEndBlock = std::move(block); }
    // "答对：<yes>，答错：<wrong>，总人数：<sum>"
    void refreshProgressWith(const QJsonObject &statistics);
    void stop();

    [[nodiscard]] int timeCount() const { return m_timeCount; }
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    [[nodiscard]] QLabel *timeLabel() const { return m_timeLabel; }
    [[nodiscard]] QLabel *resultLabel() const { return m_resultLabel; }

protected:
    // The banner takes every click and every key (it takes the keyboard when it shows, and Tab does not move it
    // on), so that nothing under it can be pressed.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void tick();
    void showTime();

    int m_times = 0;
    int m_timeCount = 0;
    QTimer m_timer;
    std::function<void()> m_timeEndBlock;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
};
