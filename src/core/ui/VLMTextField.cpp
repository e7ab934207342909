// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/VLMTextField.h"

#include <QDebug>
#include <QPainter>

namespace {
const QColor kDefaultBgColor(90, 185, 14);
constexpr int kDefaultRadius = 5;
} // namespace

VLMTextField::VLMTextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // The field's own panel is transparent so that the rounded background shows through.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
}

// An invalid colour, such as QColor(), brings back the default green.
void VLMTextField::setBgColor(const QColor &color)
{
    m_bgColor = color;
    qDebug().noquote()
        << QStringLiteral("==oo==:%1").arg(color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("(none)"));
    update();
}

void VLMTextField::setBgRadius(int radius)
{
    m_bgRadius = radius;
    update();
}

QColor VLMTextField::effectiveBgColor() const
{
    return m_bgColor.isValid() ? m_bgColor : kDefaultBgColor;
}

// Zero and negative values mean "not set": 0 gives 5, while 1 is kept and is the smallest radius
// drawn.
int VLMTextField::effectiveBgRadius() const
{
    return m_bgRadius < 1 ? kDefaultRadius : m_bgRadius;
}

void VLMTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLineEdit::paintEvent() opens its own, as a
        // widget takes only one active painter at a time. The background goes first so that text
        // and cursor land on top of it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(effectiveBgColor());
        const qreal radius = effectiveBgRadius();
        // The bottom edge is raised by one pixel: a 200 x 30 field gets a 200 x 29 background.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -1), radius, radius);
    }
    QLineEdit::paintEvent(event);
}
