// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The lives of one state (2 on air, 1 upcoming) in a table. It loads when it is made and on each refresh, each
// load replacing the whole list, and reports a clicked entry to its owner.

#include "core/models/VLMLiveListCellModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ProgressOverlay;
class QListWidget;

class VLMLiveListNowViewControllerDelegate {
public:
    virtual ~VLMLiveListNowViewControllerDelegate() = default;
    virtual void cellClickWithMode(const VLMLiveListCellModel &entry) = 0;
    virtual void dataDidLoadComplete() {}
};

class VLMLiveListNowViewController : public QWidget {
    Q_OBJECT
public:
    VLMLiveListNowViewController(int liveStatus, VLMLiveListNowViewControllerDelegate *delegate,
                                 QWidget *parent = nullptr);

    [[nodiscard]] int liveStatus() const { return m_liveStatus; }
    void setDelegate(VLMLiveListNowViewControllerDelegate *delegate) { m_delegate = delegate; }

    void getLivelistWithStatus(int status);
    void refreshData();

    [[nodiscard]] const QList<VLMLiveListCellModel> &dataAry() const { return m_dataAry; }
    [[nodiscard]] QListWidget *tableView() const { return m_table; }
    [[nodiscard]] bool isLoading() const { return m_loading; }

signals:
    // After every load, whatever its outcome.
    void loaded();

private:
    void reloadTable();
    void onSelectionChanged();

    int m_liveStatus;
    VLMLiveListNowViewControllerDelegate *m_delegate;
    QList<VLMLiveListCellModel> m_dataAry;
    QListWidget *m_table = nullptr;
    QPointer<ProgressOverlay> m_busy;
    quint64 m_generation = 0;
    bool m_loading = false;
};
