// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gifts of the gift panel as a list model, and the delegate that paints one tile: the gift's picture, its name
// and its price "%@ V币", inside the tile; a chosen tile has a 2-point teal frame. A tile's picture is fetched when
// the tile is painted (only tiles on screen are), and shows the placeholder until then.

#include "interaction/gifts/VLMGiftModel.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <QStyledItemDelegate>

class RemotePictureCache;
class UserSession;

class VLMGiftListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::DisplayRole, // the name as shown
        PictureRole = Qt::DecorationRole, // QPixmap of kPictureSize; asking for it starts the picture's fetch
        PriceRole = Qt::UserRole + 1, // "%@ V币"
    };
    static constexpr int kTileSize = 120;
    static constexpr QSize kPictureSize{50, 50};

    // `session`: signs the pictures' CDN paths.
    explicit VLMGiftListModel(UserSession &session, QObject *parent = nullptr);

    void setGifts(const QList<VLMGiftModel> &gifts);
    [[nodiscard]] const QList<VLMGiftModel> &gifts() const { return m_gifts; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The address a gift's picture is fetched from: its own address, or its CDN path signed; empty for none.
    [[nodiscard]] static QString pictureAddress(const VLMGiftModel &gift, UserSession &session);
    [[nodiscard]] const RemotePictureCache &pictures() const { return *m_pictures; }

private:
    UserSession &m_session;
    QList<VLMGiftModel> m_gifts;
    QList<QString> m_addresses;
    QPixmap m_placeholder;
    RemotePictureCache *m_pictures = nullptr;
};

class VLMGiftTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
