// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftListModel.h"

#include "interaction/gifts/VLMGiftRules.h"

#include "core/session/UserSession.h"
#include "core/ui/RemoteImage.h"

#include <QPainter>

namespace {

// Pictures kept at once: several screens of tiles.
constexpr int kPicturesKept = 200;
const QColor kTeal(0, 148, 140);

} // namespace

VLMGiftListModel::VLMGiftListModel(UserSession &session, QObject *parent)
    : QAbstractListModel(parent), m_session(session), m_placeholder(RemoteImage::defaultImage(kPictureSize)),
      m_pictures(new RemotePictureCache(kPictureSize, kPicturesKept, this))
{
    connect(m_pictures, &RemotePictureCache::loaded, this, [this](const QString &address) {
        for (qsizetype row = m_addresses.indexOf(address); row >= 0; row = m_addresses.indexOf(address, row + 1)) {
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed, {PictureRole});
        }
    });
}

QString VLMGiftListModel::pictureAddress(const VLMGiftModel &gift, UserSession &session)
{
    if (gift.img_small.isEmpty() || VLMGiftRules::isAbsoluteUrl(gift.img_small))
        return gift.img_small;
    return session.getCDNURLWithURL(gift.img_small);
}

void VLMGiftListModel::setGifts(const QList<VLMGiftModel> &gifts)
{
    beginResetModel();
    m_gifts = gifts;
    m_addresses.clear();
    m_addresses.reserve(m_gifts.size());
    for (const VLMGiftModel &gift : std::as_const(m_gifts))
        m_addresses.append(pictureAddress(gift, m_session));
    endResetModel();
}

int VLMGiftListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_gifts.size());
}

QVariant VLMGiftListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_gifts.size())
        return {};
    const VLMGiftModel &gift = m_gifts.at(index.row());
    switch (role) {
    case NameRole:
        return VLMGiftRules::shownName(gift.name);
    case PriceRole:
        return QStringLiteral("%1 V币").arg(*VLMGiftRules::offeredPrice(gift.price));
    case PictureRole:
        return m_pictures->picture(m_addresses.at(index.row())).value_or(m_placeholder);
    default:
        return {};
    }
}

void VLMGiftTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    // Everything of a tile stays inside it.
    const QRect frame = option.rect.adjusted(5, 5, -5, -5);
    painter->setClipRect(frame);
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(kTeal, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
    }
    const QSize pictureSize = VLMGiftListModel::kPictureSize;
    const QRect picture(frame.center().x() - pictureSize.width() / 2 + 1, frame.top() + 8, pictureSize.width(),
                        pictureSize.height());
    painter->drawPixmap(picture, index.data(VLMGiftListModel::PictureRole).value<QPixmap>());

    painter->setPen(Qt::white);
    const QFontMetrics metrics(option.font);
    const int textWidth = frame.width() - 8;
    QRect line(frame.left() + 4, picture.bottom() + 5, textWidth, metrics.height());
    for (const int role : {int(VLMGiftListModel::NameRole), int(VLMGiftListModel::PriceRole)}) {
        painter->drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
                          metrics.elidedText(index.data(role).toString(), Qt::ElideRight, textWidth));
        line.translate(0, metrics.height() + 2);
    }
    painter->restore();
}

QSize VLMGiftTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {VLMGiftListModel::kTileSize, VLMGiftListModel::kTileSize};
}
