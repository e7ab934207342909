// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What a widget draws, as pixels to look at: the widget painted on a clear picture (a window's own background left
// out), and how many of a picture's pixels show.

#include <QImage>
#include <QWidget>

namespace TestSupport {

inline QImage paintedImage(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels more opaque than `minimumAlpha`.
inline int visiblePixels(const QImage &image, int minimumAlpha = 0)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > minimumAlpha ? 1 : 0;
    return count;
}

} // namespace TestSupport
