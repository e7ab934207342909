// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/OverlayWidget.h"

#include <QEvent>

// Takes the parent's whole area at construction and watches the parent's resize events to keep
// matching it.
OverlayWidget::OverlayWidget(QWidget *parent) : QWidget(parent)
{
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    raise();
}

bool OverlayWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class decides the result, so the parent still handles
    // its own resize.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
