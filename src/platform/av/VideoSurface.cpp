// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/VideoSurface.h"

#include "platform/av/CloudAvClient.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace av {

VideoSurface::VideoSurface(QWidget *view) : QWidget(view), m_mode(FillMode::Fill)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
}

void VideoSurface::setFrame(const QImage &frame)
{
    ++m_frames;
    m_frame = frame;
    update();
}

void VideoSurface::setFillMode(FillMode mode)
{
    m_mode = mode;
    update();
}

void VideoSurface::setTransform(bool mirror, int quarterTurns)
{
    m_mirror = mirror;
    m_turns = ((quarterTurns % 4) + 4) % 4;
    update();
}

void VideoSurface::clear()
{
    m_frame = QImage();
    update();
}

bool VideoSurface::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize)
        emit shownChanged();
    return QWidget::event(event);
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QImage image = m_frame;
    if (m_mirror || m_turns) {
        QTransform t;
        t.rotate(90.0 * m_turns);
        if (m_mirror)
            t.scale(-1, 1);
        image = image.transformed(t);
    }
    QSize target =
        image.size().scaled(size(), m_mode == FillMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // A frame scaled for this view before it came may differ from the exact size by the rounding of its own
    // scaling: it is drawn as it is, a plain copy.
    const QSize own = image.deviceIndependentSize().toSize();
    if (qAbs(own.width() - target.width()) <= 2 && qAbs(own.height() - target.height()) <= 2)
        target = own;
    const QRect area((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    // Only the bars beside or above and below an opaque picture are filled: the picture covers the rest, and filling
    // the whole view first would write every pixel twice for each frame.
    const QRegion bars = image.hasAlphaChannel() ? QRegion(rect()) : QRegion(rect()).subtracted(area);
    for (const QRect &bar : bars)
        painter.fillRect(bar, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, image);
}

} // namespace av
