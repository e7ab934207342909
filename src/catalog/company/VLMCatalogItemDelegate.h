// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Draws a catalog row by its layout and turns clicks on its buttons into requests to the owner:
// - picture row: the previous and next arrows move the carousel, the picture hands over the entry shown;
// - heading row: the right button hands over the whole row, only when the group has a button title;
// - two-column row: the left half hands over the first entry, the right half the last one (the same entry when
//   the row holds one);
// - one-column row: nothing here (the owner opens its first entry when the row is selected).
// Rows of no known layout take no height and draw nothing. Texts from the server are drawn as plain text.

#include "catalog/company/VLMLiveVideoModel.h"

#include <QStyledItemDelegate>

class VLMCatalogModel;

class VLMCatalogItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { None, Previous, Next, Picture, More, Left, Right };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The part of a row of `layout` (a VLMCatalogRules::Layout) drawn in `rowRect` that `point` is on.
    [[nodiscard]] static Hit hitAt(int layout, const QRect &rowRect, const QPoint &point);
    // Where a part lies in a row drawn in `rowRect`.
    [[nodiscard]] static QRect partRect(int layout, Hit part, const QRect &rowRect);

    // Acts on a click on `part` of a row as the row's buttons do.
    void click(VLMCatalogModel *model, int row, Hit part);

signals:
    void selectVideoWith(const VLMLiveListCellModel &entry);
    void moreBtnClickWith(const VLMLiveVideoModel &row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
