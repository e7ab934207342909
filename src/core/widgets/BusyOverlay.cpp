// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "widgets/BusyOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kFrameMs = 80;
constexpr int kStepDegrees = 30;
constexpr int kRadius = 14;

} // namespace

BusyOverlay::BusyOverlay(QWidget *over)
    : QWidget(over)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    over->installEventFilter(this);
    hide();
}

void BusyOverlay::showOver()
{
    setGeometry(parentWidget()->rect());
    raise();
    show();
    if (!m_timer)
        m_timer = startTimer(kFrameMs);
}

void BusyOverlay::hideOverlay()
{
    hide();
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect().center());
    p.rotate(m_angle);
    for (int i = 0; i < 12; ++i) {
        QColor c(120, 120, 120);
        c.setAlpha(40 + i * 18);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(0, -kRadius / 2, 0, -kRadius);
        p.rotate(kStepDegrees);
    }
}

void BusyOverlay::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}
