// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Draws one row of a live list from the list model: the cover with the upcoming mask and the host tag on it, and
// the title below (as plain text).

#include <QStyledItemDelegate>

class VLMLiveListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 177;
    static constexpr QMargins kMargins{12, 6, 12, 6};
    static constexpr QRect kHostTag{6, 6, 52, 20}; // on the cover

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the cover of a row drawn in `rowRect` goes.
    [[nodiscard]] static QRect coverRect(const QRect &rowRect);
};
