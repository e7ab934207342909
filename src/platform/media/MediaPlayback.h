// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Plays one video at a time from a URL, shown in a view of its own with the controls a player shows: play/pause, a
// position slider of the current video, its time as "mm:ss / mm:ss", volume and mute, and a full-screen toggle
// that shows the view alone on the whole screen. Positions and lengths are seconds; seeks land on the millisecond
// asked for. No Qt Multimedia type leaves this file.

#include <QObject>
#include <QUrl>

#include <memory>

class QWidget;

class MediaPlayback : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayback(QObject *parent = nullptr);
    ~MediaPlayback() override;

    // The view the video shows in (made once, for `parent`), with its controls under the picture.
    QWidget *view(QWidget *parent);

    // A new video replaces the current one (stopped until play()).
    void setSource(const QUrl &url);
    [[nodiscard]] QUrl source() const;
    void play();
    void pause();
    [[nodiscard]] bool isPlaying() const;

    // The position in the current video; 0 without one.
    [[nodiscard]] double position() const;
    // The current video's length; not a number while it is not known.
    [[nodiscard]] double duration() const;
    // Moves to a position of the current video.
    void seek(double seconds);

    // Loudness from 0 to 1 (1 at start), and muting; both outlast a change of video.
    void setVolume(double volume);
    [[nodiscard]] double volume() const;
    void setMuted(bool muted);
    [[nodiscard]] bool isMuted() const;

    // The view alone on the whole screen, and back into its place.
    void setFullScreen(bool fullScreen);
    [[nodiscard]] bool isFullScreen() const;

    // "mm:ss" of whole seconds (minutes beyond 59 go on counting); "00:00" for an unknown length.
    [[nodiscard]] static QString clockText(double seconds);

signals:
    // The current video played to its end.
    void endOfMedia();
    // The current video cannot be played.
    void failed(const QString &message);
    // Playing started or stopped, whoever asked.
    void playingChanged(bool playing);
    // The user moved the position slider: the current video now stands at `seconds`.
    void seekedByUser(double seconds);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
