// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/common/OverlayPanel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

OverlayPanel::OverlayPanel(QWidget *parent) : QWidget(parent), m_panel(new QWidget(this))
{
    m_panel->setObjectName(QStringLiteral("bjView"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#bjView{background:white;}"));
    m_panel->setMinimumSize(420, 360);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    raise();
}

void OverlayPanel::removeFromParent()
{
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    deleteLater();
}

bool OverlayPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 230));
}

void OverlayPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // nothing of the console under the overlay is reached
}
