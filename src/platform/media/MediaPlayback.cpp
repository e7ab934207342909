// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/media/MediaPlayback.h"

#include "platform/modules/PlatformModules.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <limits>

// Passes playback calls on to a player made by the separately loaded media module, and turns the
// player's callbacks into Qt signals. The module is asked for once, here; if that gives no player,
// m_player stays empty for good, setters do nothing, getters answer fixed values, and view() and
// play() report m_error instead.
MediaPlayback::MediaPlayback(QObject *parent) : QObject(parent)
{
    if (auto *module = platform::moduleInterface<mediamodule::Module>(QStringLiteral("media"), &m_error))
        m_player.reset(module->createPlayback(this));
}

MediaPlayback::~MediaPlayback() = default;

QWidget *MediaPlayback::view(QWidget *parent)
{
    if (m_player)
        return m_player->view(parent);
    static const char *const kName = "MediaPlaybackMissing";
    // A repeated call finds the label made earlier by its object name among the parent's direct
    // children, so labels do not pile up. Without a parent there is nothing to search, and each
    // call makes a new one.
    if (auto *shown = parent ? parent->findChild<QLabel *>(QLatin1String(kName), Qt::FindDirectChildrenOnly) : nullptr)
        return shown;
    auto *missing = new QLabel(QStringLiteral("无法播放视频：%1").arg(m_error), parent);
    missing->setObjectName(QLatin1String(kName));
    // Plain text shows a < in the error as it is instead of reading it as markup.
    missing->setTextFormat(Qt::PlainText);
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    return missing;
}

void MediaPlayback::setSource(const QUrl &url)
{
    if (m_player)
        m_player->setSource(url);
}

QUrl MediaPlayback::source() const
{
    return m_player ? m_player->source() : QUrl();
}

void MediaPlayback::play()
{
    // Without a player the failure is emitted from the event loop, after play() has returned, so
    // callers see it as a later event; `this` as context drops it if the object is destroyed
    // first.
    if (m_player)
        m_player->play();
    else
        QTimer::singleShot(0, this, [this] { emit failed(m_error); });
}

void MediaPlayback::pause()
{
    if (m_player)
        m_player->pause();
}

bool MediaPlayback::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

double MediaPlayback::position() const
{
    return m_player ? m_player->position() : 0.0;
}

double MediaPlayback::duration() const
{
    // NaN equals nothing, itself included, so callers must test the length with std::isfinite or
    // std::isnan.
    return m_player ? m_player->duration() : std::numeric_limits<double>::quiet_NaN();
}

void MediaPlayback::seek(double seconds)
{
    if (m_player)
        m_player->seek(seconds);
}

void MediaPlayback::setVolume(double volume)
{
    if (m_player)
        m_player->setVolume(volume);
}

double MediaPlayback::volume() const
{
    // A volume set without a player is not kept: the answer stays 1.
    return m_player ? m_player->volume() : 1.0;
}

void MediaPlayback::setMuted(bool muted)
{
    if (m_player)
        m_player->setMuted(muted);
}

bool MediaPlayback::isMuted() const
{
    return m_player && m_player->isMuted();
}

void MediaPlayback::setFullScreen(bool fullScreen)
{
    if (m_player)
        m_player->setFullScreen(fullScreen);
}

bool MediaPlayback::isFullScreen() const
{
    return m_player && m_player->isFullScreen();
}

QString MediaPlayback::clockText(double seconds)
{
    // 3725.9 is floored to 3725 and gives "62:05"; negative or non-finite values give "00:00".
    return mediamodule::clockText(seconds);
}

void MediaPlayback::playbackEnded()
{
    emit endOfMedia();
}

void MediaPlayback::playbackFailed(const QString &message)
{
    emit failed(message);
}

void MediaPlayback::playbackPlayingChanged(bool playing)
{
    emit playingChanged(playing);
}

void MediaPlayback::playbackSeekedByUser(double seconds)
{
    emit seekedByUser(seconds);
}
