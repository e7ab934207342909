// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The rows of a company catalog list as a list model, in the shape of the live lists: each row keeps its catalog
// row, the entry its picture carousel shows, and the covers of its entries (loaded in the background, the
// placeholder until then, and once the login's CDN signing data is held when they came before it). Appending a page
// touches only the new rows, so a long list grows at a flat cost.

#include "catalog/company/VLMLiveVideoModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

class UserSession;

class VLMCatalogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LayoutRole = Qt::UserRole + 1, // int, a VLMCatalogRules::Layout
        ShownIndexRole, // int, the entry a picture row shows
    };

    // The session signs the covers' CDN paths; it must outlive the model.
    explicit VLMCatalogModel(UserSession &session, QObject *parent = nullptr);

    void setRows(const QList<VLMLiveVideoModel> &rows);
    void appendRows(const QList<VLMLiveVideoModel> &rows);
    void clear() { setRows({}); }

    [[nodiscard]] const QList<VLMLiveVideoModel> &rows() const { return m_rows; }
    [[nodiscard]] const VLMLiveVideoModel &row(int index) const { return m_rows.at(index); }

    // The picture row's carousel.
    [[nodiscard]] int shownIndex(int row) const { return m_shown.value(row); }
    void showNext(int row);
    void showPrevious(int row);

    // The cover of an entry: loaded, or the placeholder.
    [[nodiscard]] QPixmap cover(const VLMLiveListCellModel &entry) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void fetchCovers(int first, int last);
    void setShown(int row, int shown);

    UserSession &m_session;
    QList<VLMLiveVideoModel> m_rows;
    QList<int> m_shown;
    QHash<QString, QPixmap> m_covers; // by address, once loaded
    QHash<QString, QList<int>> m_coverRows; // the rows waiting for an address
    QPixmap m_placeholder;
    quint64 m_generation = 0;
};
