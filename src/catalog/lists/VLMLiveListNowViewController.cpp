// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListNowViewController.h"

#include "catalog/lists/VLMLiveListDataEngine.h"
#include "catalog/lists/VLMLiveListItemDelegate.h"
#include "catalog/lists/VLMLiveListModel.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "core/ui/ProgressOverlay.h"
#include "core/ui/ToastHUD.h"

#include <QListView>
#include <QVBoxLayout>

VLMLiveListNowViewController::VLMLiveListNowViewController(UserSession &session, int liveStatus,
                                                           VLMLiveListNowViewControllerDelegate *delegate,
                                                           QWidget *parent)
    : QWidget(parent), m_liveStatus(liveStatus), m_delegate(delegate)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new VLMLiveListModel(session, this);
    m_table = new QListView(this);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setUniformItemSizes(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setStyleSheet(QStringLiteral("QListView { background: white; }"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new VLMLiveListItemDelegate(m_table));
    layout->addWidget(m_table);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLMLiveListNowViewController::onSelectionChanged);
    getLivelistWithStatus(m_liveStatus);
}

const QList<VLMLiveListCellModel> &VLMLiveListNowViewController::dataAry() const
{
    return m_model->entries();
}

void VLMLiveListNowViewController::refreshData()
{
    getLivelistWithStatus(m_liveStatus);
}

void VLMLiveListNowViewController::getLivelistWithStatus(int status)
{
    m_model->setEntries({});
    // One spinner per list, replaced by each load.
    if (m_busy)
        m_busy->hideAnimated(false);
    m_busy = ToastHUD::showMessage(QString(), this);
    m_loading = true;
    // Only the reply of the latest load fills the list; an older one that arrives late is dropped.
    const quint64 generation = ++m_generation;
    VLMLiveListDataEngine::getLiveListWithControl(
        this, status, [this, generation](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (generation != m_generation)
                return;
            m_loading = false;
            if (m_busy)
                m_busy->hideAnimated(true);
            if (error)
                qInfo("live list %d: not loaded: %s", m_liveStatus, qPrintable(error->description));
            m_model->setEntries(error ? QList<VLMLiveListCellModel>() : VLMLiveListRules::entriesFromReply(reply));
            if (m_delegate)
                m_delegate->dataDidLoadComplete();
            emit loaded();
        });
}

void VLMLiveListNowViewController::onSelectionChanged()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    if (row < 0 || row >= dataAry().size())
        return;
    qInfo("=====:tableViewSelectionDidChange:%d", row);
    const VLMLiveListCellModel entry = dataAry().at(row);
    // Cleared first so that the same row can be clicked again, also when the delegate opens a window.
    m_table->clearSelection();
    if (m_delegate)
        m_delegate->cellClickWithMode(entry);
}
