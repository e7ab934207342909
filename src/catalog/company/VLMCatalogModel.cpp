// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMCatalogModel.h"

#include "catalog/company/VLMCatalogRules.h"
#include "catalog/lists/VLMLiveListModel.h"
#include "core/session/UserSession.h"
#include "core/ui/RemoteImage.h"

VLMCatalogModel::VLMCatalogModel(UserSession &session, QObject *parent)
    : QAbstractListModel(parent), m_session(session),
      m_placeholder(RemoteImage::defaultImage(VLMLiveListModel::kCoverSize))
{
    // Rows that arrived before the login's signing data get their covers once the data is there.
    connect(&m_session, &UserSession::cdnModelChanged, this, [this] {
        if (!m_rows.isEmpty())
            fetchCovers(0, int(m_rows.size()) - 1);
    });
}

void VLMCatalogModel::setRows(const QList<VLMLiveVideoModel> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_shown = QList<int>(m_rows.size(), 0);
    m_coverRows.clear();
    ++m_generation; // covers asked for the rows before arrive for nobody
    endResetModel();
    if (!m_rows.isEmpty())
        fetchCovers(0, int(m_rows.size()) - 1);
}

void VLMCatalogModel::appendRows(const QList<VLMLiveVideoModel> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    m_shown.resize(m_rows.size(), 0);
    endInsertRows();
    fetchCovers(first, int(m_rows.size()) - 1);
}

void VLMCatalogModel::fetchCovers(int first, int last)
{
    const quint64 generation = m_generation;
    for (int row = first; row <= last; ++row) {
        for (const VLMLiveListCellModel &entry : m_rows.at(row).data) {
            const QString address = VLMLiveListModel::coverAddress(m_session, entry);
            if (address.isEmpty() || m_covers.contains(address))
                continue;
            QList<int> &waiting = m_coverRows[address];
            const bool asked = !waiting.isEmpty();
            if (waiting.isEmpty() || waiting.last() != row)
                waiting.append(row);
            if (asked)
                continue;
            RemoteImage::fetch(address, this, [this, generation, address](const QPixmap &image) {
                if (generation != m_generation)
                    return;
                m_covers.insert(address, image.scaled(VLMLiveListModel::kCoverSize, Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation));
                for (int changed : m_coverRows.take(address))
                    emit dataChanged(index(changed), index(changed), {Qt::DecorationRole});
            });
        }
    }
}

QPixmap VLMCatalogModel::cover(const VLMLiveListCellModel &entry) const
{
    return m_covers.value(VLMLiveListModel::coverAddress(m_session, entry), m_placeholder);
}

void VLMCatalogModel::setShown(int row, int shown)
{
    if (row < 0 || row >= m_shown.size())
        return;
    m_shown[row] = shown;
    emit dataChanged(index(row), index(row), {ShownIndexRole});
}

void VLMCatalogModel::showNext(int row)
{
    if (row >= 0 && row < m_rows.size())
        setShown(row, VLMCatalogRules::nextIndex(m_shown.at(row), m_rows.at(row).data.size()));
}

void VLMCatalogModel::showPrevious(int row)
{
    if (row >= 0 && row < m_rows.size())
        setShown(row, VLMCatalogRules::previousIndex(m_shown.at(row), m_rows.at(row).data.size()));
}

int VLMCatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VLMCatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const VLMLiveVideoModel &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.group.title;
    case LayoutRole:
        return int(VLMCatalogRules::layoutOf(row));
    case ShownIndexRole:
        return m_shown.at(index.row());
    default:
        return {};
    }
}
