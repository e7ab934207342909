// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording viewer's slide pager: the page image of the time line's current second, a bar with "上一页", the
// page number ("2/7") and "下一页". The player moves it every second; the buttons step a page and move the player
// to that page's second.

#include "core/models/VLMRecordingModels.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class VLMPageImageView;
class QLineEdit;
class QPushButton;

class VLMLiveHistoryViewController;

class VLMTileLineViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 40;

    explicit VLMTileLineViewController(QWidget *parent = nullptr);
    // The viewer the pane is part of; the viewer gives itself when it makes the pane.
    void setViewer(VLMLiveHistoryViewController *viewer);

    // The pages (never empty), before the pane is shown.
    void setTimelineArr(const QList<VLMTimeLineModel> &pages);
    [[nodiscard]] const QList<VLMTimeLineModel> &timelineArr() const { return m_timelineArr; }
    [[nodiscard]] qsizetype currentIndex() const { return m_currentIndex; }

    // Shows the page of the time line's second t; a second no page holds changes nothing.
    void upDataPPTWith(double seconds);
    void selectFirstPPT();
    void lastBtnClick();
    void nextBtnClick();

    [[nodiscard]] VLMPageImageView *pptImageView() const { return m_pptImageView; }
    [[nodiscard]] QLineEdit *countLabel() const { return m_countLabel; }
    [[nodiscard]] QPushButton *lastBtn() const { return m_lastBtn; }
    [[nodiscard]] QPushButton *nextBtn() const { return m_nextBtn; }

private:
    void updateImageAndCountLabel();
    void checkIndex();
    void goToCurrentPage();

    QList<VLMTimeLineModel> m_timelineArr;
    qsizetype m_currentIndex = 0;
    VLMPageImageView *m_pptImageView = nullptr;
    QLineEdit *m_countLabel = nullptr;
    QPushButton *m_lastBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
    QPointer<VLMLiveHistoryViewController> m_viewer;
};
