// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Shows the newest frame of its video sink, scaled to fit with its aspect kept, on black. It is an ordinary widget:
// widgets laid over it (a player's controls) stay above the picture, which a native video surface would cover.
// A frame becomes an image only when it is painted, so frames that arrive while the view is hidden or between
// repaints cost nothing. For the players in this folder and in pagevideo.

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

class VideoFrameView : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget *parent = nullptr);

    [[nodiscard]] QVideoSink *sink() const { return m_sink; }
    [[nodiscard]] bool hasFrame() const { return m_frame.isValid(); }
    // Forgets the frame shown (a new video is coming).
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
    QImage m_image; // m_frame as an image, made at its first paint
};
