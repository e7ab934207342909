// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListItemDelegate.h"

#include "catalog/lists/VLMLiveListModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTitleGap = 4;
const QColor kMaskColour(0, 0, 0, 110);
const QColor kHostTagColour(90, 185, 14);
const QColor kTitleColour(40, 40, 40);

QFont pixelFont(const QFont &base, int pixels)
{
    QFont font(base);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QRect VLMLiveListItemDelegate::coverRect(const QRect &rowRect)
{
    return QRect(rowRect.topLeft() + QPoint(kMargins.left(), kMargins.top()), VLMLiveListModel::kCoverSize);
}

QSize VLMLiveListItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, kRowHeight); // as wide as the view
}

void VLMLiveListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(option.rect, Qt::white);

    const QRect cover = coverRect(option.rect);
    const QPixmap image = index.data(VLMLiveListModel::CoverRole).value<QPixmap>();
    if (!image.isNull()) {
        // Scaled to fill the cover and cut to it, centred.
        QRect source(QPoint(0, 0), cover.size());
        source.moveCenter(image.rect().center());
        painter->drawPixmap(cover, image, source);
    }
    if (index.data(VLMLiveListModel::UpcomingMaskRole).toBool()) {
        painter->fillRect(cover, kMaskColour);
        painter->setPen(Qt::white);
        painter->setFont(pixelFont(option.font, 16));
        painter->drawText(cover, Qt::AlignCenter, QStringLiteral("未开始"));
    }
    if (index.data(VLMLiveListModel::HostTagRole).toBool()) {
        const QRect tag = kHostTag.translated(cover.topLeft());
        QPainterPath path;
        path.addRoundedRect(tag, 4, 4);
        painter->fillPath(path, kHostTagColour);
        painter->setPen(Qt::white);
        painter->setFont(option.font);
        painter->drawText(tag, Qt::AlignCenter, QStringLiteral("管理员"));
    }

    // The title is text from the server: drawn as plain text, cut with an ellipsis.
    const QRect title(option.rect.left() + kMargins.left(), cover.bottom() + 1 + kTitleGap,
                      option.rect.width() - kMargins.left() - kMargins.right(),
                      option.rect.bottom() - kMargins.bottom() - cover.bottom() - kTitleGap);
    const QFont titleFont = pixelFont(option.font, 14);
    painter->setFont(titleFont);
    painter->setPen(kTitleColour);
    const QString text = index.data(VLMLiveListModel::TitleRole).toString();
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(text, Qt::ElideRight, title.width()));
    painter->restore();
}
