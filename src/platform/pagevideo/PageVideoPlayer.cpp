// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/pagevideo/PageVideoPlayer.h"

#include "platform/media/VideoFrameView.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>

namespace pagevideo {

// Wraps a Qt media player, its audio output and a frame-painting view, and turns the player's
// signals into this class's own. Calls such as play() or setPosition() pass straight through, and
// their effect shows up later in those signals. The view is held weakly, so code that uses it
// after construction copes with its being gone.
struct PageVideoPlayer::Parts {
    QMediaPlayer *player = nullptr;
    QAudioOutput *audio = nullptr;
    // A child of the caller's widget, which may be deleted first.
    QPointer<VideoFrameView> view;
};

PageVideoPlayer::PageVideoPlayer(QWidget *viewParent, QObject *parent) : QObject(parent), m_parts(new Parts)
{
    // Both helpers are children of this object and are deleted by QObject's destructor, after
    // Parts itself has been freed.
    m_parts->player = new QMediaPlayer(this);
    m_parts->audio = new QAudioOutput(this);
    m_parts->player->setAudioOutput(m_parts->audio);
    m_parts->view = new VideoFrameView(viewParent);
    m_parts->view->setObjectName(QStringLiteral("pageVideoView"));
    m_parts->player->setVideoSink(m_parts->view->sink());
    // A pause and a stop in mid-video both give false.
    connect(m_parts->player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // The stop at the end is reported as the end, not as a pause.
        if (state == QMediaPlayer::StoppedState && m_parts->player->mediaStatus() == QMediaPlayer::EndOfMedia)
            return;
        emit playingChanged(state == QMediaPlayer::PlayingState);
    });
    connect(m_parts->player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit ended();
    });
    connect(m_parts->player, &QMediaPlayer::positionChanged, this, &PageVideoPlayer::positionChanged);
    connect(m_parts->player, &QMediaPlayer::durationChanged, this, &PageVideoPlayer::durationChanged);
}

PageVideoPlayer::~PageVideoPlayer()
{
    // Disconnecting comes first so that the stop below emits nothing from a half-destroyed object.
    m_parts->player->disconnect(this);
    m_parts->player->stop();
    // The sink is the view's, so the player has to let go of it before the view is deleted.
    m_parts->player->setVideoSink(nullptr);
    // The pointer is null if the parent widget took the view with it, and the delete then does
    // nothing.
    delete m_parts->view.data();
    delete m_parts;
}

QWidget *PageVideoPlayer::view() const
{
    // Null once the caller's widget has deleted the view.
    return m_parts->view;
}

void PageVideoPlayer::setSource(const QUrl &url)
{
    // Clearing after setSource() could wipe a frame of the new video. Without a view the source is
    // still set.
    if (m_parts->view)
        m_parts->view->clear();
    m_parts->player->setSource(url);
}

QUrl PageVideoPlayer::source() const
{
    return m_parts->player->source();
}

void PageVideoPlayer::play()
{
    m_parts->player->play();
}

void PageVideoPlayer::pause()
{
    m_parts->player->pause();
}

void PageVideoPlayer::stop()
{
    m_parts->player->stop();
}

void PageVideoPlayer::setPosition(qint64 ms)
{
    m_parts->player->setPosition(ms);
}

qint64 PageVideoPlayer::position() const
{
    return m_parts->player->position();
}

qint64 PageVideoPlayer::duration() const
{
    return m_parts->player->duration();
}

bool PageVideoPlayer::isPlaying() const
{
    return m_parts->player->playbackState() == QMediaPlayer::PlayingState;
}

bool PageVideoPlayer::hasFrame() const
{
    // Without a view there is no frame to report.
    return m_parts->view && m_parts->view->hasFrame();
}

} // namespace pagevideo
