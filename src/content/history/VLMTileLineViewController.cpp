// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMTileLineViewController.h"

#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMPageImageView.h"
#include "content/history/VLMRecordingTimeline.h"
#include "content/history/VLMVideoPlayViewController.h"

#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLMTileLineViewController::VLMTileLineViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMTileLineViewController"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_pptImageView = new VLMPageImageView(this);
    root->addWidget(m_pptImageView, 1);

    auto *bottomView = new QWidget(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setFixedHeight(kBarHeight);
    bottomView->setAttribute(Qt::WA_StyledBackground);
    bottomView->setStyleSheet(QStringLiteral("#bottomView { background-color: rgb(100, 100, 100); }"));
    auto *bar = new QHBoxLayout(bottomView);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    m_lastBtn = new QPushButton(QStringLiteral("上一页"), bottomView);
    m_nextBtn = new QPushButton(QStringLiteral("下一页"), bottomView);
    for (QPushButton *button : {m_lastBtn, m_nextBtn}) {
        button->setFlat(true);
        button->setFixedHeight(kBarHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ButtonStyle::setTitleColor(button, Qt::white);
    }
    m_countLabel = new QLineEdit(bottomView);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setReadOnly(true);
    m_countLabel->setFrame(false);
    m_countLabel->setFixedWidth(80);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setFocusPolicy(Qt::NoFocus);
    m_countLabel->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 14px;"));
    bar->addWidget(m_lastBtn, 1);
    bar->addWidget(m_countLabel);
    bar->addWidget(m_nextBtn, 1);
    root->addWidget(bottomView);

    connect(m_lastBtn, &QPushButton::clicked, this, &VLMTileLineViewController::lastBtnClick);
    connect(m_nextBtn, &QPushButton::clicked, this, &VLMTileLineViewController::nextBtnClick);
}

void VLMTileLineViewController::setViewer(VLMLiveHistoryViewController *viewer)
{
    m_viewer = viewer;
}

void VLMTileLineViewController::setTimelineArr(const QList<VLMTimeLineModel> &pages)
{
    m_timelineArr = pages;
    m_currentIndex = 0;
    updateImageAndCountLabel();
}

void VLMTileLineViewController::updateImageAndCountLabel()
{
    if (m_timelineArr.isEmpty())
        return;
    m_currentIndex = qBound<qsizetype>(0, m_currentIndex, m_timelineArr.size() - 1);
    // Every tick re-shows the current page: only a new address is loaded.
    m_pptImageView->setPage(m_timelineArr.at(m_currentIndex).file);
    m_countLabel->setText(QStringLiteral("%1/%2").arg(m_currentIndex + 1).arg(m_timelineArr.size()));
    checkIndex();
}

void VLMTileLineViewController::checkIndex()
{
    m_lastBtn->setHidden(m_currentIndex == 0);
    m_nextBtn->setHidden(m_currentIndex + 1 == m_timelineArr.size());
}

void VLMTileLineViewController::upDataPPTWith(double seconds)
{
    const auto page = VLMRecordingTimeline::pageAt(m_timelineArr, seconds);
    if (!page)
        return;
    m_currentIndex = *page;
    updateImageAndCountLabel();
}

void VLMTileLineViewController::selectFirstPPT()
{
    m_currentIndex = 0;
    updateImageAndCountLabel();
}

void VLMTileLineViewController::lastBtnClick()
{
    if (m_currentIndex <= 0)
        return;
    --m_currentIndex;
    goToCurrentPage();
}

void VLMTileLineViewController::nextBtnClick()
{
    if (m_currentIndex + 1 >= m_timelineArr.size())
        return;
    ++m_currentIndex;
    goToCurrentPage();
}

void VLMTileLineViewController::goToCurrentPage()
{
    updateImageAndCountLabel();
    VLMLiveHistoryViewController *viewer = m_viewer;
    if (viewer && viewer->videoPlayVC())
        viewer->videoPlayVC()->videoGoToTime(VLMRecordingTimeline::secondsOf(m_timelineArr.at(m_currentIndex).time));
}
