// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListModel.h"

#include "catalog/lists/VLMLiveListRules.h"
#include "core/session/UserSession.h"
#include "core/ui/RemoteImage.h"

VLMLiveListModel::VLMLiveListModel(UserSession &session, QObject *parent)
    : QAbstractListModel(parent), m_session(session), m_placeholder(RemoteImage::defaultImage(kCoverSize))
{
    // A list that arrived before the login's signing data shows its covers once the data is there.
    connect(&m_session, &UserSession::cdnModelChanged, this, &VLMLiveListModel::fetchMissingCovers);
}

QString VLMLiveListModel::coverAddress(UserSession &session, const VLMLiveListCellModel &entry)
{
    if (entry.img_thumb.isEmpty())
        return {};
    if (VLMLiveListRules::isAbsoluteImageAddress(entry.img_thumb))
        return entry.img_thumb;
    return session.getCDNURLWithURL(entry.img_thumb);
}

void VLMLiveListModel::setEntries(const QList<VLMLiveListCellModel> &entries)
{
    beginResetModel();
    m_entries = entries;
    m_covers = QList<QPixmap>(m_entries.size());
    m_coverAddresses = QStringList(m_entries.size());
    // Covers of an earlier list that arrive late are dropped.
    ++m_generation;
    endResetModel();
    fetchMissingCovers();
}

void VLMLiveListModel::fetchMissingCovers()
{
    const quint64 generation = m_generation;
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        // A cover is asked for once per address: without signing data there is none yet.
        const QString address = coverAddress(m_session, m_entries.at(row));
        if (!m_covers.at(row).isNull() || address.isEmpty() || address == m_coverAddresses.at(row))
            continue;
        m_coverAddresses[row] = address;
        RemoteImage::fetch(address, this, [this, generation, row](const QPixmap &image) {
            if (generation != m_generation || row >= m_covers.size())
                return;
            m_covers[row] = image.scaled(kCoverSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed, {CoverRole});
        });
    }
}

int VLMLiveListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant VLMLiveListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const VLMLiveListCellModel &entry = m_entries.at(index.row());
    switch (role) {
    case TitleRole:
        return entry.title;
    case CoverRole: {
        const QPixmap &cover = m_covers.at(index.row());
        return cover.isNull() ? m_placeholder : cover;
    }
    case IdRole:
        return entry.effectiveId();
    case HostTagRole:
        return VLMLiveListRules::hostTagVisible(entry);
    case UpcomingMaskRole:
        return VLMLiveListRules::upcomingMaskVisible(entry);
    default:
        return {};
    }
}
