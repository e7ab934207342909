// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Draws the frames of one stream inside a view that a tile hands over: a child widget that always covers the view,
// showing the latest frame either filling the view (cropped) or fitting into it (bars). Frames that come already at
// that size are copied as they are, without scaling. frameCount counts the frames delivered, shown or not. It tells
// when it is shown, hidden or resized (with its view or window).

#include <QImage>
#include <QWidget>

namespace av {

enum class FillMode;

class VideoSurface : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int frameCount READ frameCount)
    Q_PROPERTY(QSize frameSize READ frameSize)
public:
    // Made as a child of view, covering it.
    explicit VideoSurface(QWidget *view);

    void setFrame(const QImage &frame);
    void setFillMode(FillMode mode);
    [[nodiscard]] FillMode fillMode() const { return m_mode; }
    // Mirror and quarter turns applied when drawing (the local preview's own settings).
    void setTransform(bool mirror, int quarterTurns);
    [[nodiscard]] int quarterTurns() const { return m_turns; }
    void clear();

    [[nodiscard]] int frameCount() const { return m_frames; }
    [[nodiscard]] QSize frameSize() const { return m_frame.size(); }
    [[nodiscard]] QImage lastFrame() const { return m_frame; }

    static constexpr const char *kObjectName = "avVideoSurface";

signals:
    void shownChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage m_frame;
    FillMode m_mode;
    bool m_mirror = false;
    int m_turns = 0;
    int m_frames = 0;
};

} // namespace av
