// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The content of the home window: a header with the user's avatar, name and company, and below it one of three
// modes chosen once from the user's data: the company page with the my-lives button, the own-meeting detail, or
// the two live lists with refresh and enter-by-number. Pages of other parts of the client (company page, meeting
// detail, account panel) come from the application (VLMHomePages); while one is not given its mode shows the lists.

#include "catalog/lists/VLMLiveListNowViewController.h"
#include "catalog/lists/VLMLiveListRules.h"

#include <QWidget>

class AppWindows;
class QLabel;
class QLineEdit;
class QPushButton;
class VLMHomePages;
class VLMLiveListTabs;
class VLMLiveSearchBar;
class UserSession;

class VLMLiveListViewController : public QWidget, public VLMLiveListNowViewControllerDelegate {
    Q_OBJECT
public:
    // The session, the window opener and `pages` (may be none) must outlive the view.
    VLMLiveListViewController(UserSession &session, AppWindows &windows, VLMHomePages *pages = nullptr,
                              QWidget *parent = nullptr);

    void updateUserInfo();
    void showConpany();
    void showNormal();
    void showCustom();

    void refreshBtnClick();
    void avatarBtnClick(QWidget *sender);
    void liveBtnClick();
    void enterLiveBtnClick();

    void cellClickWithMode(const VLMLiveListCellModel &entry) override;
    void dataDidLoadComplete() override { }

    [[nodiscard]] VLMLiveListTabs *tabView() const { return m_tabs; }
    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QLabel *companyLabel() const { return m_company; }
    [[nodiscard]] QLineEdit *searchTF() const { return m_searchTF; }
    [[nodiscard]] QPushButton *enterLiveBtn() const { return m_enterLiveBtn; }
    [[nodiscard]] QPushButton *liveBtn() const { return m_liveBtn; }
    [[nodiscard]] QPushButton *avatarBtn() const { return m_avatarBtn; }
    [[nodiscard]] QWidget *companyVC() const { return m_companyVC; }
    [[nodiscard]] QWidget *customVC() const { return m_customVC; }
    [[nodiscard]] std::optional<VLMLiveListRules::HomeMode> mode() const { return m_mode; }

private:
    void applyLayout(const VLMLiveListRules::HomeModeLayout &layout);

    UserSession &m_session;
    AppWindows &m_windows;
    VLMHomePages *m_pages = nullptr;
    VLMLiveListTabs *m_tabs = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_avatar = nullptr;
    QPushButton *m_avatarBtn = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_company = nullptr;
    QPushButton *m_liveBtn = nullptr;
    QPushButton *m_squareBtn = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    VLMLiveSearchBar *m_searchBar = nullptr;
    QLineEdit *m_searchTF = nullptr;
    QPushButton *m_enterLiveBtn = nullptr;
    QWidget *m_companyVC = nullptr;
    QWidget *m_customVC = nullptr;
    std::optional<VLMLiveListRules::HomeMode> m_mode;
};
