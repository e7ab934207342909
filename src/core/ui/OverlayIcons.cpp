// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/OverlayIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace OverlayIcons {

// Draws a status image from strokes whose positions are fractions of the requested size, so the
// shape keeps its proportions at any size. An unknown name or a size below 1 gives a null pixmap
// before anything is allocated.
QPixmap image(const QString &name, int size)
{
    const bool success = name == QLatin1String("success");
    if ((!success && name != QLatin1String("error")) || size < 1)
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap holds physical pixels, 48x48 for size 24 at ratio 2. Setting the ratio before the
    // painter opens lets the drawing below use device-independent coordinates.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sizes below 21 keep the 1.5 minimum; size 28 gives a stroke of 2. The ring is inset by a
    // full stroke because the pen straddles its outline, and would otherwise be cut at the edge.
    const qreal stroke = std::max<qreal>(1.5, size / 14.0);
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal inset = stroke;
    const QRectF ring(inset, inset, size - 2 * inset, size - 2 * inset);
    painter.drawEllipse(ring);
    if (success) {
        QPainterPath tick;
        tick.moveTo(size * 0.28, size * 0.52);
        tick.lineTo(size * 0.44, size * 0.67);
        tick.lineTo(size * 0.72, size * 0.36);
        painter.drawPath(tick);
    } else {
        painter.drawLine(QPointF(size * 0.34, size * 0.34), QPointF(size * 0.66, size * 0.66));
        painter.drawLine(QPointF(size * 0.66, size * 0.34), QPointF(size * 0.34, size * 0.66));
    }
    return pixmap;
}

} // namespace OverlayIcons
