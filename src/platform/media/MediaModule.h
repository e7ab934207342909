// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the playback module (libvelmora-media.so, on Qt Multimedia) offers the client: the recording player and the
// page video player, and what they tell the client back. Only plain C++ interfaces and Qt's own types cross between
// the client and the module.

#include <QObject>
#include <QString>
#include <QUrl>

#include <cmath>

class QWidget;

namespace mediamodule {

// "mm:ss" of whole seconds (minutes beyond 59 go on counting); "00:00" for an unknown length.
inline QString clockText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

class PlaybackEvents {
public:
    virtual void playbackEnded() = 0;
    virtual void playbackFailed(const QString &message) = 0;
    virtual void playbackPlayingChanged(bool playing) = 0;
    virtual void playbackSeekedByUser(double seconds) = 0;

protected:
    ~PlaybackEvents() = default;
};

// The recording player: see MediaPlayback for what each call does.
class Playback {
public:
    virtual ~Playback() = default;
    [[nodiscard]] virtual QWidget *view(QWidget *parent) = 0;
    virtual void setSource(const QUrl &url) = 0;
    [[nodiscard]] virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual double position() const = 0;
    [[nodiscard]] virtual double duration() const = 0;
    virtual void seek(double seconds) = 0;
    virtual void setVolume(double volume) = 0;
    [[nodiscard]] virtual double volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    [[nodiscard]] virtual bool isMuted() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    [[nodiscard]] virtual bool isFullScreen() const = 0;
};

class PageVideoEvents {
public:
    virtual void pageVideoPlayingChanged(bool playing) = 0;
    virtual void pageVideoEnded() = 0;
    virtual void pageVideoPositionChanged(qint64 ms) = 0;
    virtual void pageVideoDurationChanged(qint64 ms) = 0;

protected:
    ~PageVideoEvents() = default;
};

// The page video player: see pagevideo::PageVideoPlayer for what each call does.
class PageVideo {
public:
    virtual ~PageVideo() = default;
    [[nodiscard]] virtual QWidget *view() const = 0;
    virtual void setSource(const QUrl &url) = 0;
    [[nodiscard]] virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    [[nodiscard]] virtual qint64 position() const = 0;
    [[nodiscard]] virtual qint64 duration() const = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual bool hasFrame() const = 0;
};

class Module {
public:
    virtual ~Module() = default;
    [[nodiscard]] virtual Playback *createPlayback(PlaybackEvents *events) = 0;
    // The view is made as a child of `viewParent`.
    [[nodiscard]] virtual PageVideo *createPageVideo(QWidget *viewParent, PageVideoEvents *events) = 0;
};

} // namespace mediamodule

#define VelmoraMediaModule_iid "org.velmora.platform.MediaModule/1"
Q_DECLARE_INTERFACE(mediamodule::Module, VelmoraMediaModule_iid)
