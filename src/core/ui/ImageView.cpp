// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/ImageView.h"

#include <QPainter>

// Shows one catalogue image and repaints on each change of name, state or size limit. The setters
// only store their value and schedule a repaint; paintEvent works out the area and the effective
// state afresh each time. An unknown name is still stored, and painting then draws nothing.
ImageView::ImageView(QWidget *parent) : QWidget(parent)
{ }

ImageView::ImageView(const QString &imageName, QWidget *parent) : ImageView(parent)
{
    setImageName(imageName);
}

void ImageView::setImageName(const QString &name)
{
    if (name == m_imageName)
        return;
    // An unknown name is reported here, when it is set, not at every paint.
    if (!name.isEmpty())
        (void)ImageCatalogue::check(name);
    m_imageName = name;
    // Mirrors the name into a dynamic property, so it can also be read through
    // QObject::property().
    setProperty("imageName", name);
    update();
}

void ImageView::setState(ImageCatalogue::State state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void ImageView::setMaximumImageSide(int side)
{
    m_maximumSide = side;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_imageName.isEmpty() || !ImageCatalogue::contains(m_imageName))
        return;
    QRectF area = rect();
    // The limit applies only when the shorter side exceeds it, so it never enlarges the picture. A
    // 100x60 view limited to 40 gets a 40x40 square centred on (50, 30), its corner at (30, 10).
    if (m_maximumSide > 0 && std::min(area.width(), area.height()) > m_maximumSide) {
        const QPointF centre = area.center();
        area = QRectF(0, 0, m_maximumSide, m_maximumSide);
        area.moveCenter(centre);
    }
    QPainter painter(this);
    // A disabled view is drawn dimmed without touching m_state, so the state set earlier shows
    // again once it is enabled.
    ImageCatalogue::paint(&painter, area, m_imageName, isEnabled() ? m_state : ImageCatalogue::State::Dimmed);
}
