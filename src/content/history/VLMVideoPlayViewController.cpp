// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMVideoPlayViewController.h"

#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMRecordingTimeline.h"
#include "content/history/VLMSelectVideoViewController.h"
#include "content/history/VLMTileLineViewController.h"

#include "core/session/PZSingleton.h"
#include "platform/media/MediaPlayback.h"

#include <QHideEvent>
#include <QTimer>
#include <QVBoxLayout>

VLMVideoPlayViewController::VLMVideoPlayViewController(QWidget *parent)
    : QWidget(parent), m_player(new MediaPlayback(this))
{
    setObjectName(QStringLiteral("VLMVideoPlayViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_player->view(this));
    connect(m_player, &MediaPlayback::endOfMedia, this, &VLMVideoPlayViewController::videoEnded);
    connect(m_player, &MediaPlayback::seekedByUser, this, &VLMVideoPlayViewController::videoSeekedByUser);
    connect(m_player, &MediaPlayback::failed, this,
            [](const QString &message) { qWarning("recording: a video cannot play: %s", qUtf8Printable(message)); });
    QTimer::singleShot(kStartDelayMs, this, &VLMVideoPlayViewController::hahha);
}

void VLMVideoPlayViewController::setViewer(VLMLiveHistoryViewController *viewer)
{
    m_viewer = viewer;
}

VLMVideoPlayViewController::~VLMVideoPlayViewController()
{
    removeTimer();
}

void VLMVideoPlayViewController::hahha()
{
    if (m_started || m_videoArr.isEmpty())
        return;
    m_started = true;
    m_player->setSource(QUrl(m_videoArr.at(m_currentIndex).file));
    m_player->play();
    createTimer();
}

void VLMVideoPlayViewController::createTimer()
{
    removeTimer();
    m_timer = new QTimer(this);
    m_timer->setInterval(kProgressIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &VLMVideoPlayViewController::videoProgressChange);
    m_timer->start();
}

void VLMVideoPlayViewController::removeTimer()
{
    delete m_timer;
    m_timer = nullptr;
}

double VLMVideoPlayViewController::recordingTime() const
{
    return VLMRecordingTimeline::recordingTime(m_videoArr, m_currentIndex, m_player->position());
}

void VLMVideoPlayViewController::videoProgressChange()
{
    if (auto *viewer = m_viewer.data(); viewer && viewer->pptVC())
        viewer->pptVC()->upDataPPTWith(recordingTime());
}

void VLMVideoPlayViewController::videoSeekedByUser(double seconds)
{
    // The pager shows the new second's page at once, and the next tick comes a full second later, when the
    // player reports the position it moved to. Playing or paused stays as the user left it.
    createTimer();
    if (auto *viewer = m_viewer.data(); viewer && viewer->pptVC())
        viewer->pptVC()->upDataPPTWith(VLMRecordingTimeline::recordingTime(m_videoArr, m_currentIndex, seconds));
}

void VLMVideoPlayViewController::videoEnded()
{
    // The player says when a video has played out; the last video stays at its end.
    if (m_currentIndex + 1 >= m_videoArr.size())
        return;
    ++m_currentIndex;
    replaceVideo();
}

void VLMVideoPlayViewController::replaceVideo()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_videoArr.size())
        return;
    m_started = true;
    m_player->pause();
    m_player->setSource(QUrl(m_videoArr.at(m_currentIndex).file));
    m_player->play();
    createTimer();
    if (auto *viewer = m_viewer.data(); viewer && viewer->selectVC())
        viewer->selectVC()->selectItemWithIndex(m_currentIndex);
}

void VLMVideoPlayViewController::replaceVideoWithIndex(qsizetype index)
{
    if (index < 0 || index >= m_videoArr.size())
        return;
    m_currentIndex = index;
    replaceVideo();
    if (index == 0)
        if (auto *viewer = m_viewer.data(); viewer && viewer->pptVC())
            viewer->pptVC()->selectFirstPPT();
}

void VLMVideoPlayViewController::videoSeekTo(double seconds)
{
    m_player->pause();
    removeTimer();
    m_player->seek(seconds);
    m_player->play();
    createTimer();
}

void VLMVideoPlayViewController::videoGoToTime(double seconds)
{
    m_player->pause();
    removeTimer();
    const auto spot = VLMRecordingTimeline::spotOf(m_videoArr, seconds);
    if (!spot)
        return;
    if (spot->index != m_currentIndex) {
        m_currentIndex = spot->index;
        replaceVideo();
    }
    videoSeekTo(spot->offset);
}

void VLMVideoPlayViewController::hideEvent(QHideEvent *event)
{
    // Only when the pane really leaves the screen (not when its window is minimised).
    if (!event->spontaneous()) {
        m_player->pause();
        removeTimer();
    }
    QWidget::hideEvent(event);
}
