// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A player for the videos of slide pages: one network video at a time, shown in its own view widget, with sound.
// It reports when it starts or stops playing, when the video reached its end (the end-of-media state), and its
// position and length as they change.
//
// The view paints each frame itself, as an ordinary widget: controls laid over it stay above the picture (a native
// video surface would cover every widget over it).

#include <QObject>
#include <QUrl>

class QWidget;

namespace pagevideo {

class PageVideoPlayer : public QObject {
    Q_OBJECT
public:
    // The view is made as a child of `viewParent`; the player owns nothing else outside itself.
    explicit PageVideoPlayer(QWidget *viewParent, QObject *parent = nullptr);
    ~PageVideoPlayer() override;

    [[nodiscard]] QWidget *view() const;
    void setSource(const QUrl &url);
    [[nodiscard]] QUrl source() const;
    void play();
    void pause();
    void stop();
    // Exact position in milliseconds.
    void setPosition(qint64 ms);
    [[nodiscard]] qint64 position() const;
    // The video's length in milliseconds; 0 while it is not known.
    [[nodiscard]] qint64 duration() const;
    [[nodiscard]] bool isPlaying() const;
    // Whether the view has been given a frame of the current video.
    [[nodiscard]] bool hasFrame() const;

signals:
    // Playing started (true) or paused/stopped (false); not sent for the stop at the end of the video.
    void playingChanged(bool playing);
    // The video reached its end.
    void ended();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);

private:
    struct Parts;
    Parts *m_parts;
};

} // namespace pagevideo
