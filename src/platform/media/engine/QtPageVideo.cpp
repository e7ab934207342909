// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/media/engine/QtPageVideo.h"

#include "platform/media/engine/VideoFrameView.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>

// Joins a Qt media player, an audio output and a frame-painting view into one page video. Control
// calls go straight to the player, and what happens comes back later through the player's signals,
// which the constructor forwards to the events object. The view belongs to the caller's widget and
// can vanish first, so methods that use it after construction allow for null.
struct QtPageVideo::Parts {
    QMediaPlayer *player = nullptr;
    QAudioOutput *audio = nullptr;
    // A child of the caller's widget, which may be deleted first.
    QPointer<VideoFrameView> view;
};

QtPageVideo::QtPageVideo(QWidget *viewParent, mediamodule::PageVideoEvents *events)
    : m_events(events), m_parts(new Parts)
{
    // Player and audio are children of this object, so QObject's destructor deletes them after the
    // destructor body has run.
    m_parts->player = new QMediaPlayer(this);
    m_parts->audio = new QAudioOutput(this);
    m_parts->player->setAudioOutput(m_parts->audio);
    m_parts->view = new VideoFrameView(viewParent);
    m_parts->view->setObjectName(QStringLiteral("pageVideoView"));
    m_parts->player->setVideoSink(m_parts->view->sink());
    // Paused and stopped both arrive as false.
    connect(m_parts->player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // The stop at the end is reported as the end, not as a pause.
        if (state == QMediaPlayer::StoppedState && m_parts->player->mediaStatus() == QMediaPlayer::EndOfMedia)
            return;
        m_events->pageVideoPlayingChanged(state == QMediaPlayer::PlayingState);
    });
    connect(m_parts->player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            m_events->pageVideoEnded();
    });
    connect(m_parts->player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { m_events->pageVideoPositionChanged(ms); });
    connect(m_parts->player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { m_events->pageVideoDurationChanged(ms); });
}

QtPageVideo::~QtPageVideo()
{
    // Cut the connections first, or the stop below would call the events object in the middle of
    // destruction.
    m_parts->player->disconnect(this);
    m_parts->player->stop();
    // Detach the sink before the view goes, so the player holds no pointer into a deleted widget.
    m_parts->player->setVideoSink(nullptr);
    // Null when the parent already deleted the view; deleting null does nothing.
    delete m_parts->view.data();
    delete m_parts;
}

QWidget *QtPageVideo::view() const
{
    return m_parts->view;
}

void QtPageVideo::setSource(const QUrl &url)
{
    // Clear before the new source is set, so that no frame of the new video can be wiped.
    if (m_parts->view)
        m_parts->view->clear();
    m_parts->player->setSource(url);
}

QUrl QtPageVideo::source() const
{
    return m_parts->player->source();
}

void QtPageVideo::play()
{
    m_parts->player->play();
}

void QtPageVideo::pause()
{
    m_parts->player->pause();
}

void QtPageVideo::stop()
{
    m_parts->player->stop();
}

void QtPageVideo::setPosition(qint64 ms)
{
    m_parts->player->setPosition(ms);
}

qint64 QtPageVideo::position() const
{
    return m_parts->player->position();
}

qint64 QtPageVideo::duration() const
{
    return m_parts->player->duration();
}

bool QtPageVideo::isPlaying() const
{
    return m_parts->player->playbackState() == QMediaPlayer::PlayingState;
}

bool QtPageVideo::hasFrame() const
{
    // False as well once the view is gone.
    return m_parts->view && m_parts->view->hasFrame();
}
