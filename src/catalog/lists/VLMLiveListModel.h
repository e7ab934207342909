// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The entries of one live list as a list model: what each row shows follows the list rules (title, cover, the
// upcoming mask, the host tag). Covers load in the background; a row shows the placeholder until its cover arrives,
// and rows shown before the login's CDN signing data was held get their covers when it comes. The catalog pages use
// the same shape.

#include "core/models/VLMLiveListCellModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStringList>

class UserSession;

class VLMLiveListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::DisplayRole,
        CoverRole = Qt::DecorationRole, // QPixmap of kCoverSize
        IdRole = Qt::UserRole + 1, // the entry's effective id
        HostTagRole, // bool
        UpcomingMaskRole, // bool
    };
    static constexpr QSize kCoverSize{326, 130};

    // The session signs the covers' CDN paths; it must outlive the model.
    explicit VLMLiveListModel(UserSession &session, QObject *parent = nullptr);

    // Replaces every row.
    void setEntries(const QList<VLMLiveListCellModel> &entries);
    [[nodiscard]] const QList<VLMLiveListCellModel> &entries() const { return m_entries; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The address a cover is fetched from: the entry's own address, or its CDN path signed by the session; empty
    // for none.
    [[nodiscard]] static QString coverAddress(UserSession &session, const VLMLiveListCellModel &entry);

private:
    // Fetches the covers not loaded yet whose address is known and not asked for already.
    void fetchMissingCovers();

    UserSession &m_session;
    QList<VLMLiveListCellModel> m_entries;
    QList<QPixmap> m_covers;
    QStringList m_coverAddresses; // the address each row's cover was asked from; empty before it was
    QPixmap m_placeholder;
    quint64 m_generation = 0;
};
