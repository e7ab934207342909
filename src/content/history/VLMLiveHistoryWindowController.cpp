// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMLiveHistoryWindowController.h"

#include "content/history/VLMVideoRightViewController.h"

#include "core/session/PZSingleton.h"

#include <QCloseEvent>
#include <QHBoxLayout>

VLMLiveHistoryViewController::VLMLiveHistoryViewController(QWidget *parent)
    : QWidget(parent), m_right(new VLMVideoRightViewController(this))
{
    setObjectName(QStringLiteral("VLMLiveHistoryViewController"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_right);
    PZSingleton::getInstance()->setLiveHistoryVC(this);
}

void VLMLiveHistoryViewController::loadVideoAndTimeline()
{
    // The recording loader is not part of the client yet: the window shows the recording's title only.
}

void VLMLiveHistoryViewController::closeLive()
{
    closeLiveWith({});
}

void VLMLiveHistoryViewController::closeLiveWith(std::function<void()> completion)
{
    m_right->chatVC()->removeTimer();
    PZSingleton *session = PZSingleton::getInstance();
    if (session->liveHistoryVC() == this) {
        session->setCurrentLiveID(QString());
        session->setLiveInfo(std::nullopt);
        session->setLiveHistoryVC(nullptr);
        session->setLiveHistoryWindowVC(nullptr);
    }
    window()->close();
    if (completion)
        completion();
}

VLMLiveHistoryWindowController::VLMLiveHistoryWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window), m_viewer(new VLMLiveHistoryViewController(this))
{
    setObjectName(QStringLiteral("VLMLiveHistoryWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    resize(1024, 640);
}

void VLMLiveHistoryWindowController::setLiveDetail(const LiveDetailModel &detail)
{
    m_viewer->setLiveDetail(detail);
}

void VLMLiveHistoryWindowController::closeEvent(QCloseEvent *event)
{
    PZSingleton *session = PZSingleton::getInstance();
    if (session->liveHistoryWindowVC() == this)
        m_viewer->closeLiveWith({});
    QWidget::closeEvent(event);
}
