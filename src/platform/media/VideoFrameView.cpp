// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/media/VideoFrameView.h"

#include <QPainter>
#include <QVideoSink>

// Keeps the newest frame of a video sink and paints it centred on black. A new frame or clear()
// drops the cached image and asks for a repaint; paintEvent() then converts the frame and reuses
// that image until the next change.
VideoFrameView::VideoFrameView(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        m_image = QImage();
        update();
    });
}

void VideoFrameView::clear()
{
    m_frame = QVideoFrame();
    m_image = QImage();
    update();
}

void VideoFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull() && m_frame.isValid())
        m_image = m_frame.toImage();
    if (m_image.isNull())
        return;
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    // A 1920x1080 image in an 800x600 view is fitted to 800x450 and drawn at (0, 75).
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
