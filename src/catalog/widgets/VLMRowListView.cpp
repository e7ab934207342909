// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/widgets/VLMRowListView.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

VLMRowListView::VLMRowListView(QWidget *parent) : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    m_tops = {0};
}

void VLMRowListView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        const auto remeasure = [this] { measureAll(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure),
            connect(model, &QAbstractItemModel::rowsMoved, this, remeasure),
            connect(model, &QAbstractItemModel::layoutChanged, this, remeasure),
        };
    }
    measureAll();
}

void VLMRowListView::reset()
{
    QAbstractItemView::reset();
    measureAll();
}

void VLMRowListView::setRootIndex(const QModelIndex &index)
{
    QAbstractItemView::setRootIndex(index);
    measureAll();
}

void VLMRowListView::doItemsLayout()
{
    measureAll();
    QAbstractItemView::doItemsLayout();
}

void VLMRowListView::measure(int first, int last, int *heights) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
        heights[row - first] = delegate ? std::max(0, delegate->sizeHint(option, index).height()) : 0;
    }
}

void VLMRowListView::measureAll()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    m_heights.resize(count);
    measure(0, count - 1, m_heights.data());
    accumulateFrom(0);
    contentsChanged();
}

void VLMRowListView::accumulateFrom(int row)
{
    m_tops.resize(m_heights.size() + 1);
    m_tops[0] = 0;
    for (int i = std::max(0, row); i < m_heights.size(); ++i)
        m_tops[i + 1] = m_tops[i] + m_heights[i];
}

void VLMRowListView::contentsChanged()
{
    updateGeometries();
    viewport()->update();
}

void VLMRowListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    if (start < 0 || start > m_heights.size() || end < start) {
        measureAll();
        return;
    }
    m_heights.insert(start, end - start + 1, 0);
    measure(start, end, m_heights.data() + start);
    accumulateFrom(start);
    updateGeometries();
    // Only the rows from the first new one down can have changed on screen.
    const int top = m_tops.at(start) - verticalOffset();
    if (top < viewport()->height())
        viewport()->update(QRect(0, std::max(0, top), viewport()->width(), viewport()->height()));
}

void VLMRowListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || topLeft.parent() != rootIndex() || !(roles.isEmpty() || roles.contains(Qt::SizeHintRole)))
        return;
    const int first = std::max(0, topLeft.row());
    const int last = std::min(int(m_heights.size()) - 1, bottomRight.row());
    if (last < first)
        return;
    QList<int> heights(last - first + 1);
    measure(first, last, heights.data());
    if (!std::equal(heights.cbegin(), heights.cend(), m_heights.cbegin() + first)) {
        std::copy(heights.cbegin(), heights.cend(), m_heights.begin() + first);
        accumulateFrom(first);
        contentsChanged();
    }
}

int VLMRowListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void VLMRowListView::updateGeometries()
{
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, contentsHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void VLMRowListView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

int VLMRowListView::rowAtY(int contentsY) const
{
    if (contentsY < 0 || contentsY >= contentsHeight())
        return -1;
    // The last row whose top is at or above the point; rows of no height are never hit.
    const auto it = std::upper_bound(m_tops.cbegin(), m_tops.cend(), contentsY);
    return int(it - m_tops.cbegin()) - 1;
}

QRect VLMRowListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0 || index.row() >= m_heights.size())
        return {};
    return QRect(0, m_tops.at(index.row()) - verticalOffset(), viewport()->width(), m_heights.at(index.row()));
}

QModelIndex VLMRowListView::indexAt(const QPoint &point) const
{
    if (!model() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = rowAtY(point.y() + verticalOffset());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void VLMRowListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const int page = viewport()->height();
    const int top = rect.top() + verticalOffset();
    int value = verticalOffset();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + rect.height() - page;
        break;
    case PositionAtCenter:
        value = top + rect.height() / 2 - page / 2;
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            value = top;
        else if (rect.bottom() >= page)
            value = std::min(top, top + rect.height() - page);
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex VLMRowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = int(m_heights.size());
    if (!model() || count == 0)
        return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : -1;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = row + 1;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MovePageUp:
        row = rowAtY(std::max(0, (row < 0 ? 0 : m_tops.at(row)) - viewport()->height()));
        break;
    case MovePageDown: {
        const int y = (row < 0 ? 0 : m_tops.at(row)) + viewport()->height();
        row = y >= contentsHeight() ? count - 1 : rowAtY(y);
        break;
    }
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void VLMRowListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect r = rect.normalized();
    const int first = rowAtY(std::max(0, r.top() + verticalOffset()));
    int last = rowAtY(r.bottom() + verticalOffset());
    if (last < 0 && first >= 0)
        last = int(m_heights.size()) - 1;
    QItemSelection selection;
    if (first >= 0)
        selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion VLMRowListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex())
            continue;
        const QRect top = visualRect(model()->index(range.top(), 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        region += top.united(bottom);
    }
    return region;
}

void VLMRowListView::paintEvent(QPaintEvent *event)
{
    if (!model() || m_heights.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    int row = rowAtY(std::max(0, area.top() + offset));
    if (row < 0)
        return;
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const QModelIndex hover = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    for (; row < m_heights.size() && m_tops.at(row) - offset <= area.bottom(); ++row) {
        if (m_heights.at(row) == 0)
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option = base;
        option.rect = QRect(0, m_tops.at(row) - offset, viewport()->width(), m_heights.at(row));
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (index == hover && viewport()->underMouse())
            option.state |= QStyle::State_MouseOver;
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}
