// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The lives the user has created, in two tabs (list type 1 on the left, 2 on the right), ten at a time: scrolling to
// the bottom appends the ten after the last one shown, scrolling to the top shows the first ten again. A row opens
// its live through the launch operation. A reply for the tab the user has left is dropped.

#include "core/models/VLMLiveListCellModel.h"

#include <QWidget>

class AppWindows;
class UserSession;
class VLMRowListView;
class QPushButton;
class VLMCatalogModel;
class VLMScrollPaging;

class VLMMyCreatLiveController : public QWidget {
    Q_OBJECT
public:
    // The session and the window opener must outlive the sheet.
    VLMMyCreatLiveController(UserSession &session, AppWindows &windows, QWidget *parent = nullptr);

    void leftBtnClick();
    void rightBtnClick();
    void loadData();
    // Closes the sheet (the back button, and the application's quit).
    void back();

    [[nodiscard]] const QList<VLMLiveListCellModel> &dataSource() const { return m_dataSource; }
    [[nodiscard]] qint64 type() const { return m_type; }
    [[nodiscard]] const QString &last_id() const { return m_lastId; }
    [[nodiscard]] qint64 currentIndex() const { return m_currentIndex; }
    [[nodiscard]] QPushButton *leftButton() const { return m_left; }
    [[nodiscard]] QPushButton *rightButton() const { return m_right; }
    [[nodiscard]] QWidget *lineLabel() const { return m_line; }
    [[nodiscard]] VLMRowListView *tableView() const { return m_table; }
    [[nodiscard]] VLMScrollPaging *paging() const { return m_paging; }

signals:
    void loaded();

private:
    void selectTab(qint64 index);
    void switchTo(qint64 index);
    void setEntries(const QList<VLMLiveListCellModel> &entries);

    UserSession &m_session;
    AppWindows &m_windows;
    QList<VLMLiveListCellModel> m_dataSource;
    qint64 m_type = 1;
    QString m_lastId = QStringLiteral("0");
    qint64 m_currentIndex = 0;
    QPushButton *m_left = nullptr;
    QPushButton *m_right = nullptr;
    QWidget *m_line = nullptr;
    VLMRowListView *m_table = nullptr;
    VLMCatalogModel *m_model = nullptr;
    VLMScrollPaging *m_paging = nullptr;
    quint64 m_generation = 0; // which tab's replies are still wanted
};
