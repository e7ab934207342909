// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListNowViewController.h"

#include "catalog/lists/VLMLiveListDataEngine.h"
#include "catalog/lists/VLMLiveListNowTableCellView.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "core/ui/ProgressOverlay.h"
#include "core/ui/ToastHUD.h"

#include <QListWidget>
#include <QVBoxLayout>

VLMLiveListNowViewController::VLMLiveListNowViewController(int liveStatus,
                                                           VLMLiveListNowViewControllerDelegate *delegate,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_liveStatus(liveStatus)
    , m_delegate(delegate)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QListWidget(this);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    layout->addWidget(m_table);
    connect(m_table, &QListWidget::itemSelectionChanged, this, &VLMLiveListNowViewController::onSelectionChanged);
    getLivelistWithStatus(m_liveStatus);
}

void VLMLiveListNowViewController::refreshData()
{
    getLivelistWithStatus(m_liveStatus);
}

void VLMLiveListNowViewController::getLivelistWithStatus(int status)
{
    m_dataAry.clear();
    reloadTable();
    // One spinner per list, replaced by each load.
    if (m_busy)
        m_busy->hideAnimated(false);
    m_busy = ToastHUD::showMessage(QString(), this);
    m_loading = true;
    // Only the reply of the latest load fills the list; an older one that arrives late is dropped.
    const quint64 generation = ++m_generation;
    VLMLiveListDataEngine::getLiveListWithControl(this, status, [this, generation](const QJsonObject &reply,
                                                                                   const std::optional<NQAPIError> &error) {
        if (generation != m_generation)
            return;
        m_loading = false;
        if (m_busy)
            m_busy->hideAnimated(true);
        if (error)
            qInfo("live list %d: not loaded: %s", m_liveStatus, qPrintable(error->description));
        m_dataAry = error ? QList<VLMLiveListCellModel>() : VLMLiveListRules::entriesFromReply(reply);
        reloadTable();
        if (m_delegate)
            m_delegate->dataDidLoadComplete();
        emit loaded();
    });
}

void VLMLiveListNowViewController::reloadTable()
{
    m_table->clear();
    for (const VLMLiveListCellModel &entry : std::as_const(m_dataAry)) {
        auto *item = new QListWidgetItem(m_table);
        item->setSizeHint(QSize(0, VLMLiveListNowTableCellView::kRowHeight));
        auto *cell = new VLMLiveListNowTableCellView;
        cell->setModel(entry);
        m_table->setItemWidget(item, cell);
    }
}

void VLMLiveListNowViewController::onSelectionChanged()
{
    const QList<QListWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_table->row(selected.first());
    if (row < 0 || row >= m_dataAry.size())
        return;
    qInfo("=====:tableViewSelectionDidChange:%d", row);
    const VLMLiveListCellModel entry = m_dataAry.at(row);
    // Cleared first so that the same row can be clicked again, also when the delegate opens a window.
    m_table->clearSelection();
    if (m_delegate)
        m_delegate->cellClickWithMode(entry);
}
