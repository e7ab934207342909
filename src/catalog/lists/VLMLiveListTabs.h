// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The two tabs both home windows show: the lives on air ("正在直播") and the upcoming lives, each a state list
// that loads at once. Tabs cannot be dragged; selecting one only switches the shown list.

#include <QTabWidget>

class UserSession;
class VLMLiveListNowViewController;
class VLMLiveListNowViewControllerDelegate;

class VLMLiveListTabs : public QTabWidget {
    Q_OBJECT
public:
    // The session must outlive the tabs.
    VLMLiveListTabs(UserSession &session, VLMLiveListNowViewControllerDelegate *delegate, QWidget *parent = nullptr);

    [[nodiscard]] VLMLiveListNowViewController *nowlistVC() const { return m_now; }
    [[nodiscard]] VLMLiveListNowViewController *impendlistVC() const { return m_impend; }

    // Reloads the list the selected tab's label names (the on-air list only for "正在直播").
    void refreshSelected();

private:
    VLMLiveListNowViewController *m_now = nullptr;
    VLMLiveListNowViewController *m_impend = nullptr;
};
