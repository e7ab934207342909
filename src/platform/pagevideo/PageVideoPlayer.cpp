// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/pagevideo/PageVideoPlayer.h"

#include "platform/modules/PlatformModules.h"

#include <QLabel>

namespace pagevideo {

PageVideoPlayer::PageVideoPlayer(QWidget *viewParent, QObject *parent) : QObject(parent)
{
    QString error;
    if (auto *module = platform::moduleInterface<mediamodule::Module>(QStringLiteral("media"), &error)) {
        m_video = module->createPageVideo(viewParent, this);
        return;
    }
    auto *missing = new QLabel(QStringLiteral("无法播放视频：%1").arg(error), viewParent);
    missing->setObjectName(QStringLiteral("pageVideoView"));
    missing->setTextFormat(Qt::PlainText);
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    missing->setStyleSheet(QStringLiteral("color: white; background: black;"));
    m_missing = missing;
}

PageVideoPlayer::~PageVideoPlayer()
{
    delete m_video; // with its view
    delete m_missing;
}

QWidget *PageVideoPlayer::view() const
{
    return m_video ? m_video->view() : m_missing.data();
}

void PageVideoPlayer::setSource(const QUrl &url)
{
    if (m_video)
        m_video->setSource(url);
}

QUrl PageVideoPlayer::source() const
{
    return m_video ? m_video->source() : QUrl();
}

void PageVideoPlayer::play()
{
    if (m_video)
        m_video->play();
}

void PageVideoPlayer::pause()
{
    if (m_video)
        m_video->pause();
}

void PageVideoPlayer::stop()
{
    if (m_video)
        m_video->stop();
}

void PageVideoPlayer::setPosition(qint64 ms)
{
    if (m_video)
        m_video->setPosition(ms);
}

qint64 PageVideoPlayer::position() const
{
    return m_video ? m_video->position() : 0;
}

qint64 PageVideoPlayer::duration() const
{
    return m_video ? m_video->duration() : 0;
}

bool PageVideoPlayer::isPlaying() const
{
    return m_video && m_video->isPlaying();
}

bool PageVideoPlayer::hasFrame() const
{
    return m_video && m_video->hasFrame();
}

void PageVideoPlayer::pageVideoPlayingChanged(bool playing)
{
    emit playingChanged(playing);
}

void PageVideoPlayer::pageVideoEnded()
{
    emit ended();
}

void PageVideoPlayer::pageVideoPositionChanged(qint64 ms)
{
    emit positionChanged(ms);
}

void PageVideoPlayer::pageVideoDurationChanged(qint64 ms)
{
    emit durationChanged(ms);
}

} // namespace pagevideo
