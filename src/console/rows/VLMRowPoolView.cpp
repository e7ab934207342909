// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/rows/VLMRowPoolView.h"

#include <QScrollBar>

VLMRowPoolView::VLMRowPoolView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void VLMRowPoolView::refresh()
{
    const int viewHeight = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewHeight);
    bar->setSingleStep(20);
    bar->setRange(0, qMax(0, contentHeight() - viewHeight));

    const int count = rowCount();
    const int top = bar->value();
    const int first = count > 0 ? qBound(0, rowAtY(top), count - 1) : 0;
    int used = 0;
    for (int row = first; row < count && rowTop(row) < top + viewHeight; ++row, ++used) {
        if (used == m_pool.size()) {
            QWidget *widget = makeRow(viewport());
            m_pool.append({widget, -1});
        }
        Bound &slot = m_pool[used];
        const int height = (row + 1 < count ? rowTop(row + 1) : contentHeight()) - rowTop(row);
        slot.widget->setGeometry(0, rowTop(row) - top, viewport()->width(), height);
        bindRow(slot.widget, row);
        slot.row = row;
        slot.widget->show();
    }
    for (int i = used; i < m_pool.size(); ++i) {
        m_pool[i].row = -1;
        m_pool[i].widget->hide();
    }
}

QWidget *VLMRowPoolView::widgetForRow(int row) const
{
    for (const Bound &slot : m_pool)
        if (slot.row == row && row >= 0)
            return slot.widget;
    return nullptr;
}

void VLMRowPoolView::scrollToEnd()
{
    refresh();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    refresh();
}

void VLMRowPoolView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void VLMRowPoolView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    refresh();
}
