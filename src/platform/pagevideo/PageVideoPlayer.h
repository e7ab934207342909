// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A player for the videos of slide pages: one network video at a time, shown in its own view widget, with sound.
// It reports when it starts or stops playing, and when the video reached its end (the end-of-media state).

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
    [[nodiscard]] bool isPlaying() const;

signals:
    // Playing started (true) or paused/stopped (false); not sent for the stop at the end of the video.
    void playingChanged(bool playing);
    // The video reached its end.
    void ended();

private:
    struct Parts;
    Parts *m_parts;
};

} // namespace pagevideo
