// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The lives of one state (2 on air, 1 upcoming) in a list view over the list model, each row drawn by the list
// delegate. It loads when it is made and on each refresh, each load replacing the whole list, and reports a clicked
// entry to its owner.

#include "core/models/VLMLiveListCellModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ProgressOverlay;
class QListView;
class UserSession;
class VLMLiveListModel;

class VLMLiveListNowViewControllerDelegate {
public:
    virtual ~VLMLiveListNowViewControllerDelegate() = default;
    virtual void cellClickWithMode(const VLMLiveListCellModel &entry) = 0;
    virtual void dataDidLoadComplete() { }
};

class VLMLiveListNowViewController : public QWidget {
    Q_OBJECT
public:
    // The session must outlive the list.
    VLMLiveListNowViewController(UserSession &session, int liveStatus, VLMLiveListNowViewControllerDelegate *delegate,
                                 QWidget *parent = nullptr);

    [[nodiscard]] int liveStatus() const { return m_liveStatus; }
    void setDelegate(VLMLiveListNowViewControllerDelegate *delegate) { m_delegate = delegate; }

    void getLivelistWithStatus(int status);
    void refreshData();

    [[nodiscard]] const QList<VLMLiveListCellModel> &dataAry() const;
    [[nodiscard]] QListView *tableView() const { return m_table; }
    [[nodiscard]] VLMLiveListModel *model() const { return m_model; }
    [[nodiscard]] bool isLoading() const { return m_loading; }

signals:
    // After every load, whatever its outcome.
    void loaded();

private:
    void onSelectionChanged();

    int m_liveStatus;
    VLMLiveListNowViewControllerDelegate *m_delegate;
    VLMLiveListModel *m_model = nullptr;
    QListView *m_table = nullptr;
    QPointer<ProgressOverlay> m_busy;
    quint64 m_generation = 0;
    bool m_loading = false;
};
