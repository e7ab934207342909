// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The company's catalog of lives by department, a sheet over the company page. A strip of department tabs comes
// from the page's data ("data"."topmenu"); below it the catalog rows of the selected department. An entry opens its
// live through the launch operation, a group heading with a button title opens the group's page, and the history
// group ("历史直播") grows page by page as the user scrolls to the bottom; scrolling to the top reloads. A reply
// for a department the user has left is dropped.

#include "catalog/company/VLMLiveVideoModel.h"
#include "catalog/menu/VLMTopMenuItem.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class AppWindows;
class UserSession;
class VLMRowListView;
class QScrollArea;
class VLMCatalogItemDelegate;
class VLMCatalogModel;
class VLMScrollPaging;

class VLMAllLiveController : public QWidget, public VLMTopMenuItemDelegate {
    Q_OBJECT
public:
    // `jsonStr`: the page's data, the JSON text of one object. The session and the window opener must outlive the
    // sheet.
    VLMAllLiveController(UserSession &session, AppWindows &windows, const QString &jsonStr, QWidget *parent = nullptr);

    void selectMenuWithIndex(qint64 index) override;
    void loadLiveVideo();
    void loadMoreVideo();
    void gotoVideoWith(const VLMLiveListCellModel &entry);
    void moreBtnClickWith(const VLMLiveVideoModel &row);
    // Closes the sheet (the back button, and the application's quit).
    void back();

    [[nodiscard]] const QList<QJsonObject> &dataSource() const { return m_dataSource; }
    [[nodiscard]] qint64 currentIndex() const { return m_currentIndex; }
    [[nodiscard]] const QList<VLMTopMenuItem *> &itemArr() const { return m_itemArr; }
    [[nodiscard]] QScrollArea *strip() const { return m_strip; }
    [[nodiscard]] VLMRowListView *tableView() const { return m_table; }
    [[nodiscard]] VLMCatalogModel *model() const { return m_model; }
    [[nodiscard]] VLMCatalogItemDelegate *rowDelegate() const { return m_delegate; }
    [[nodiscard]] VLMScrollPaging *paging() const { return m_paging; }
    [[nodiscard]] quint64 page() const { return m_page; }
    [[nodiscard]] const std::optional<VLMGroupModel> &lastGroup() const { return m_lastGroup; }

signals:
    // After each catalog or page reply that was shown (data or error).
    void loaded();

private:
    void setUI(const QString &jsonStr);
    void scrollWithIndex(qint64 index);
    [[nodiscard]] QString selectedDiseaseId() const;

    UserSession &m_session;
    AppWindows &m_windows;
    QList<QJsonObject> m_dataSource;
    qint64 m_currentIndex = 0;
    QList<VLMTopMenuItem *> m_itemArr;
    QScrollArea *m_strip = nullptr;
    VLMRowListView *m_table = nullptr;
    VLMCatalogModel *m_model = nullptr;
    VLMCatalogItemDelegate *m_delegate = nullptr;
    VLMScrollPaging *m_paging = nullptr;
    quint64 m_page = 1;
    std::optional<VLMGroupModel> m_lastGroup;
    quint64 m_generation = 0; // which department's replies are still wanted
};
