// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A vertical list of full-width rows whose heights come from the delegate's size hint, scrolled per pixel. The
// top of every row is kept: rows added to the model are measured alone and the rows after them only move, so
// appending a page costs the same whatever the length of the list (QListView lays every row out again on each
// insert). The whole list is measured again only when the model is reset, reordered or rows are removed, or when a
// row's size hint is reported changed, or the delegate or root is changed. A row's height does not depend on the
// width of the view.

#include <QAbstractItemView>
#include <QList>

class VLMRowListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit VLMRowListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    void setRootIndex(const QModelIndex &index) override;
    void doItemsLayout() override;

    [[nodiscard]] QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint &point) const override;

    // The height of all rows together.
    [[nodiscard]] int contentsHeight() const { return m_tops.isEmpty() ? 0 : m_tops.last(); }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    [[nodiscard]] int rowAtY(int contentsY) const; // -1 when no row is there
    void measure(int first, int last, int *heights) const; // the heights of rows first to last, in order
    void measureAll();
    void accumulateFrom(int row);
    void contentsChanged();

    QList<int> m_heights;
    QList<int> m_tops; // the top of each row, then the bottom of the last one
    QList<QMetaObject::Connection> m_modelConnections;
};
