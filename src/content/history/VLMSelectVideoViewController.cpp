// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMSelectVideoViewController.h"

#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMVideoPlayViewController.h"

#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "interaction/gifts/VLMGiftViews.h"
#include "interaction/sharing/VLMLiveShareViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QColor kTeal(0, 148, 140);
const QColor kGrey(120, 120, 120);

} // namespace

VLMSelectVideoViewController::VLMSelectVideoViewController(UserSession &session, const LiveContext &live,
                                                           QWidget *parent)
    : QWidget(parent), m_session(session), m_live(live)
{
    setObjectName(QStringLiteral("VLMSelectVideoViewController"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#VLMSelectVideoViewController { background-color: rgb(74, 74, 74); }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_titleLabel = new QLabel(QStringLiteral("视频"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFixedWidth(kItemSize);
    m_titleLabel->setStyleSheet(QStringLiteral("background-color: rgb(0, 148, 140); color: white;"));
    row->addWidget(m_titleLabel);

    m_collectionView = new QListWidget(this);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setViewMode(QListView::IconMode);
    m_collectionView->setFlow(QListView::LeftToRight);
    m_collectionView->setWrapping(false);
    m_collectionView->setMovement(QListView::Static);
    m_collectionView->setSpacing(0);
    m_collectionView->setGridSize(QSize(kItemSize, kItemSize));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_collectionView->viewport()->setAutoFillBackground(false);
    row->addWidget(m_collectionView, 1);
    connect(m_collectionView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pickItem(m_collectionView->row(item)); });

    m_updataLayoutBtn = new QPushButton(QStringLiteral("切换布局"), this);
    m_shareBtn = new QPushButton(QStringLiteral("分享"), this);
    m_dashangBtn = new QPushButton(QStringLiteral("打赏"), this);
    m_dianzanBtn = new QPushButton(QStringLiteral("点赞"), this);
    for (QPushButton *button : {m_updataLayoutBtn, m_shareBtn, m_dashangBtn, m_dianzanBtn}) {
        button->setFlat(true);
        ButtonStyle::setTitleColor(button, Qt::white);
        row->addWidget(button);
    }
    m_updataLayoutBtn->setEnabled(false);
    connect(m_updataLayoutBtn, &QPushButton::clicked, this, &VLMSelectVideoViewController::updateLayoutBtnClick);
    connect(m_shareBtn, &QPushButton::clicked, this, &VLMSelectVideoViewController::shareBtnClick);
    connect(m_dashangBtn, &QPushButton::clicked, this, &VLMSelectVideoViewController::dashangBtnClick);
    connect(m_dianzanBtn, &QPushButton::clicked, this, &VLMSelectVideoViewController::dianzanBtnClick);
}

void VLMSelectVideoViewController::setViewer(VLMLiveHistoryViewController *viewer)
{
    m_viewer = viewer;
}

VLMSelectVideoViewController::~VLMSelectVideoViewController()
{
    // A closed tip panel is taken off the viewer and has no owner left.
    if (m_dsvc && !m_dsvc->parent())
        delete m_dsvc;
}

void VLMSelectVideoViewController::setVideoArr(const QList<VLMVideo2DModel> &videos)
{
    m_videoArr = videos;
    reloadItems();
}

void VLMSelectVideoViewController::setTimeLineArr(const std::optional<QList<VLMTimeLineModel>> &pages)
{
    m_timeLineArr = pages;
    m_updataLayoutBtn->setEnabled(pages && !pages->isEmpty());
}

void VLMSelectVideoViewController::reloadItems()
{
    m_collectionView->clear();
    for (qsizetype k = 0; k < m_videoArr.size(); ++k) {
        auto *item = new QListWidgetItem(QString::number(k + 1), m_collectionView);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(kItemSize, kItemSize));
        const bool chosen = m_videoArr.at(k).isSelect == QLatin1String("1");
        item->setBackground(chosen ? kTeal : kGrey);
        item->setForeground(chosen ? QColor(Qt::white) : QColor(Qt::black));
        if (!m_videoArr.at(k).title.isEmpty())
            item->setToolTip(m_videoArr.at(k).title);
    }
}

void VLMSelectVideoViewController::markSelected(qsizetype index)
{
    for (qsizetype k = 0; k < m_videoArr.size(); ++k)
        m_videoArr[k].isSelect = k == index ? QStringLiteral("1") : QStringLiteral("2");
    reloadItems();
}

void VLMSelectVideoViewController::pickItem(qsizetype index)
{
    if (index < 0 || index >= m_videoArr.size())
        return;
    markSelected(index);
    if (auto *viewer = m_viewer.data(); viewer && viewer->videoPlayVC())
        viewer->videoPlayVC()->replaceVideoWithIndex(index);
}

void VLMSelectVideoViewController::selectItemWithIndex(qsizetype index)
{
    if (index < 0 || index >= m_videoArr.size())
        return;
    markSelected(index);
    if (QListWidgetItem *item = m_collectionView->item(int(index)))
        m_collectionView->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void VLMSelectVideoViewController::updateLayoutBtnClick()
{
    if (!m_timeLineArr || m_timeLineArr->isEmpty())
        return;
    if (auto *viewer = m_viewer.data())
        viewer->upDataLayout();
}

void VLMSelectVideoViewController::shareBtnClick()
{
    const auto &detail = m_live.liveInfo();
    if (!detail)
        return;
    if (detail->setupview.is_allow_app == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许分享"));
        return;
    }
    VLMLiveShareViewController::present(this, *detail);
}

void VLMSelectVideoViewController::dashangBtnClick()
{
    const auto &detail = m_live.liveInfo();
    if (!detail)
        return;
    if (detail->setupview.is_show_reward == QLatin1String("0")) {
        PZSingleton::showAlertWithContent(QStringLiteral("此直播不允许打赏"));
        return;
    }
    QWidget *cover = parentWidget();
    if (!cover)
        return;
    if (!m_dsvc)
        m_dsvc = new VLMDaShangViewController(m_session);
    m_dsvc->setLiveID(detail->video._id);
    if (m_dsvc->parentWidget() != cover)
        m_dsvc->setParent(cover);
    cover->removeEventFilter(this);
    cover->installEventFilter(this);
    m_dsvc->setGeometry(cover->rect());
    m_dsvc->raise();
    m_dsvc->show();
}

bool VLMSelectVideoViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The tip panel covers the whole viewer, whatever its size.
    if (event->type() == QEvent::Resize && m_dsvc && watched == m_dsvc->parentWidget())
        m_dsvc->setGeometry(static_cast<QWidget *>(watched)->rect());
    return QWidget::eventFilter(watched, event);
}
