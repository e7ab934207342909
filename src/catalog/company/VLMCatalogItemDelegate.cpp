// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMCatalogItemDelegate.h"

#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "core/ui/ImageCatalogue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using VLMCatalogRules::Layout;

namespace {

const QColor kSeparator(215, 215, 215);
const QColor kButtonTint(100, 100, 100);
const QColor kArrowBackground(155, 155, 155, 128);
const QColor kTitleColour(40, 40, 40);
const QColor kTimeColour(102, 102, 102);

QFont pixelFont(const QFont &base, int pixels)
{
    QFont font(base);
    font.setPixelSize(pixels);
    return font;
}

void drawCover(QPainter *painter, const QRect &rect, const QPixmap &image)
{
    if (image.isNull())
        return;
    QRect source(QPoint(0, 0), rect.size().scaled(image.size(), Qt::KeepAspectRatio));
    source.moveCenter(image.rect().center());
    painter->drawPixmap(rect, image, source);
}

void drawTag(QPainter *painter, const QRect &cover, const VLMLiveListCellModel &entry, const QFont &font)
{
    const auto tag = VLMCatalogRules::kindTag(entry);
    if (!tag)
        return;
    const QRect rect(cover.topLeft() + QPoint(4, 4), QSize(60, 18));
    QPainterPath path;
    path.addRoundedRect(rect, 3, 3);
    painter->fillPath(path, tag->colour);
    painter->setPen(Qt::white);
    painter->setFont(pixelFont(font, 11));
    painter->drawText(rect, Qt::AlignCenter, tag->text);
}

void drawText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
              int flags)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(rect, flags, text);
}

// One entry with its cover above, its title and start time below (a half of a two-column row).
void drawCard(QPainter *painter, const QRect &rect, const VLMCatalogModel *model, const VLMLiveListCellModel &entry,
              const QFont &font)
{
    const QRect cover(rect.left(), rect.top(), rect.width(), 100);
    drawCover(painter, cover, model->cover(entry));
    drawText(painter, QRect(rect.left(), cover.bottom() + 4, rect.width(), 36), entry.title, pixelFont(font, 13),
             kTitleColour, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    drawText(painter, QRect(rect.left(), rect.bottom() - 14, rect.width(), 14), entry.start_time, pixelFont(font, 11),
             kTimeColour, Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

QSize VLMCatalogItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(0, VLMCatalogRules::rowHeight(Layout(index.data(VLMCatalogModel::LayoutRole).toInt())));
}

QRect VLMCatalogItemDelegate::partRect(int layout, Hit part, const QRect &r)
{
    const int w = r.width();
    switch (Layout(layout)) {
    case Layout::ImgList: {
        const QRect picture = r.adjusted(12, 8, -12, -8);
        if (part == Hit::Picture)
            return picture;
        const int y = picture.center().y() - 15;
        if (part == Hit::Previous)
            return QRect(picture.left(), y, 30, 30);
        if (part == Hit::Next)
            return QRect(picture.right() - 29, y, 30, 30);
        break;
    }
    case Layout::Title:
        if (part == Hit::More)
            return QRect(r.right() - 111, r.top() + 10, 100, 30);
        break;
    case Layout::ColTwo:
        if (part == Hit::Left)
            return QRect(r.left() + 12, r.top() + 8, w / 2 - 18, r.height() - 16);
        if (part == Hit::Right)
            return QRect(r.left() + w / 2 + 6, r.top() + 8, w / 2 - 18, r.height() - 16);
        break;
    default:
        break;
    }
    return {};
}

VLMCatalogItemDelegate::Hit VLMCatalogItemDelegate::hitAt(int layout, const QRect &rowRect, const QPoint &point)
{
    // The arrows lie on the picture: they are looked at first.
    for (Hit part : {Hit::Previous, Hit::Next, Hit::Picture, Hit::More, Hit::Left, Hit::Right})
        if (partRect(layout, part, rowRect).contains(point))
            return part;
    return Hit::None;
}

void VLMCatalogItemDelegate::click(VLMCatalogModel *model, int row, Hit part)
{
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const VLMLiveVideoModel &data = model->row(row);
    switch (part) {
    case Hit::Previous:
        if (data.data.size() > 1)
            model->showPrevious(row);
        break;
    case Hit::Next:
        if (data.data.size() > 1)
            model->showNext(row);
        break;
    case Hit::Picture: {
        const int shown = model->shownIndex(row);
        if (shown < data.data.size())
            emit selectVideoWith(data.data.at(shown));
        break;
    }
    case Hit::More:
        if (!data.group.right_button_title.isEmpty())
            emit moreBtnClickWith(data);
        break;
    case Hit::Left:
        if (!data.data.isEmpty())
            emit selectVideoWith(data.data.first());
        break;
    case Hit::Right:
        if (!data.data.isEmpty())
            emit selectVideoWith(data.data.last());
        break;
    case Hit::None:
        break;
    }
}

bool VLMCatalogItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const int layout = index.data(VLMCatalogModel::LayoutRole).toInt();
    const Hit part = hitAt(layout, option.rect, mouse->position().toPoint());
    if (part == Hit::None)
        return false;
    click(qobject_cast<VLMCatalogModel *>(model), index.row(), part);
    return true;
}

void VLMCatalogItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VLMCatalogModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const VLMLiveVideoModel &row = model->row(index.row());
    const int layout = index.data(VLMCatalogModel::LayoutRole).toInt();
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(r, Qt::white);
    switch (Layout(layout)) {
    case Layout::ImgList: {
        const QRect picture = partRect(layout, Hit::Picture, r);
        const int shown = index.data(VLMCatalogModel::ShownIndexRole).toInt();
        if (shown < row.data.size()) {
            const VLMLiveListCellModel &entry = row.data.at(shown);
            drawCover(painter, picture, model->cover(entry));
            const QRect title(picture.left(), picture.bottom() - 29, picture.width(), 30);
            painter->fillRect(title, kArrowBackground);
            const QFont font = pixelFont(option.font, 14);
            drawText(painter, title.adjusted(8, 0, -8, 0),
                     QFontMetrics(font).elidedText(entry.title, Qt::ElideRight, title.width() - 16), font, Qt::white,
                     Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (row.data.size() != 1) {
            for (Hit arrow : {Hit::Previous, Hit::Next}) {
                const QRect rect = partRect(layout, arrow, r);
                painter->fillRect(rect, kArrowBackground);
                QRect picture(0, 0, 24, 24);
                picture.moveCenter(rect.center());
                ImageCatalogue::paint(painter, picture,
                                      arrow == Hit::Previous ? QStringLiteral("previous") : QStringLiteral("next"));
            }
        }
        break;
    }
    case Layout::Title:
        drawText(painter, r.adjusted(12, 0, -120, 0), row.group.title, pixelFont(option.font, 16), kTitleColour,
                 Qt::AlignLeft | Qt::AlignVCenter);
        drawText(painter, partRect(layout, Hit::More, r), row.group.right_button_title, pixelFont(option.font, 13),
                 kButtonTint, Qt::AlignRight | Qt::AlignVCenter);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kSeparator);
        break;
    case Layout::ColOne:
        if (!row.data.isEmpty()) {
            const VLMLiveListCellModel &entry = row.data.first();
            const QRect cover(r.left() + 12, r.top() + 10, 120, 70);
            drawCover(painter, cover, model->cover(entry));
            drawTag(painter, cover, entry, option.font);
            const QRect text(cover.right() + 10, cover.top(), r.right() - cover.right() - 22, cover.height());
            drawText(painter, text.adjusted(0, 0, 0, -18), entry.title, pixelFont(option.font, 14), kTitleColour,
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            drawText(painter, QRect(text.left(), text.bottom() - 15, text.width(), 16), entry.start_time,
                     pixelFont(option.font, 12), kTimeColour, Qt::AlignLeft | Qt::AlignVCenter);
        }
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kSeparator);
        break;
    case Layout::ColTwo:
        if (!row.data.isEmpty()) {
            drawCard(painter, partRect(layout, Hit::Left, r), model, row.data.first(), option.font);
            drawCard(painter, partRect(layout, Hit::Right, r), model, row.data.last(), option.font);
        }
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kSeparator);
        break;
    case Layout::None:
        break;
    }
    painter->restore();
}
