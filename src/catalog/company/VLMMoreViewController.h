// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The whole of one group of the company catalog, page by page: the first page when the sheet opens, the next one
// when the user scrolls to the bottom, the first one again (and only it) when the user scrolls to the top. The
// group's heading buttons do nothing here; entries open their live through the launch operation.

#include "catalog/company/VLMLiveVideoModel.h"

#include <QWidget>

class AppWindows;
class UserSession;
class VLMRowListView;
class VLMCatalogItemDelegate;
class VLMCatalogModel;
class VLMScrollPaging;

class VLMMoreViewController : public QWidget {
    Q_OBJECT
public:
    // The session and the window opener must outlive the sheet.
    VLMMoreViewController(UserSession &session, AppWindows &windows, const VLMGroupModel &group,
                          const QString &diseaseId, QWidget *parent = nullptr);

    void loadData();
    void selectVideoWith(const VLMLiveListCellModel &entry);

    [[nodiscard]] const VLMGroupModel &group() const { return m_group; }
    [[nodiscard]] const QString &disease_id() const { return m_diseaseId; }
    [[nodiscard]] quint64 page() const { return m_page; }
    [[nodiscard]] VLMRowListView *tableView() const { return m_table; }
    [[nodiscard]] VLMCatalogModel *model() const { return m_model; }
    [[nodiscard]] VLMCatalogItemDelegate *rowDelegate() const { return m_delegate; }
    [[nodiscard]] VLMScrollPaging *paging() const { return m_paging; }

signals:
    void loaded();

private:
    UserSession &m_session;
    AppWindows &m_windows;
    VLMGroupModel m_group;
    QString m_diseaseId;
    quint64 m_page = 1;
    VLMRowListView *m_table = nullptr;
    VLMCatalogModel *m_model = nullptr;
    VLMCatalogItemDelegate *m_delegate = nullptr;
    VLMScrollPaging *m_paging = nullptr;
    quint64 m_generation = 0; // replies of a list emptied since are dropped
};
