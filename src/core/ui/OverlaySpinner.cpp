// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/OverlaySpinner.h"

#include <QPainter>

namespace {
// Draws a ring of spokes around the widget's centre and makes it seem to turn by moving the
// brightest spoke. The timer advances m_step and asks for a repaint, and paintEvent derives each
// spoke's opacity from that step. Twelve steps of 80 ms make a turn of 960 ms.
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

OverlaySpinner::OverlaySpinner(QWidget *parent) : QWidget(parent)
{
    // Clicks on the spinner go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void OverlaySpinner::startAnimation()
{
    m_timer.start();
    update();
}

void OverlaySpinner::stopAnimation()
{
    // m_step is kept, so the spokes stay as they are and a restart goes on from there.
    m_timer.stop();
}

void OverlaySpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void OverlaySpinner::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color, std::max<qreal>(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        QColor spoke = m_color;
        // The spoke at the current step is brightest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // At step 2, spoke 2 has age 0 and is opaque, spoke 1 has age 1 and alpha 0.93, and spoke
        // 3 has age 11 and alpha 0.22. Adding kSpokes before the remainder keeps the age from
        // going negative.
        spoke.setAlphaF(static_cast<float>(1.0 - age / static_cast<qreal>(kSpokes) * 0.85));
        pen.setColor(spoke);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
