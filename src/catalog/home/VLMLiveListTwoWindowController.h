// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// "我的直播": a second narrow window with the lives on air and the upcoming lives, 10 points from the right edge of
// the screen. Its tabs follow the desktop's light or dark appearance; closing it asks first.

#include "catalog/lists/VLMLiveListNowViewController.h"

#include <QWidget>

class AppWindows;
class QDNumberField;
class UserSession;
class VLMLiveListTabs;

class VLMLiveListTwoViewController : public QWidget, public VLMLiveListNowViewControllerDelegate {
    Q_OBJECT
public:
    // The session and the window opener must outlive the view.
    VLMLiveListTwoViewController(UserSession &session, AppWindows &windows, QWidget *parent = nullptr);

    void refreshBtnClick();
    void enterLiveBtnHandler();
    void darkModeChanged();
    void cellClickWithMode(const VLMLiveListCellModel &entry) override;

    [[nodiscard]] VLMLiveListTabs *tabView() const { return m_tabs; }
    [[nodiscard]] QDNumberField *searchTextField() const { return m_searchTextField; }
    [[nodiscard]] bool isDark() const { return m_dark; }

protected:
    void changeEvent(QEvent *event) override;

private:
    AppWindows &m_windows;
    VLMLiveListTabs *m_tabs = nullptr;
    QDNumberField *m_searchTextField = nullptr;
    bool m_dark = false;
};

class VLMLiveListTwoWindowController : public QWidget {
    Q_OBJECT
public:
    // The session and the window opener must outlive the window. It sets the session's screen height.
    VLMLiveListTwoWindowController(UserSession &session, AppWindows &windows, QWidget *parent = nullptr);

    [[nodiscard]] VLMLiveListTwoViewController *liveListVC() const { return m_liveListVC; }

    // Opens the window, or brings `open` (the one its opener keeps, none when there is none) to the front, and
    // makes it key; returns the window shown.
    static VLMLiveListTwoWindowController *showShared(VLMLiveListTwoWindowController *open, UserSession &session,
                                                      AppWindows &windows);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveListTwoViewController *m_liveListVC = nullptr;
    bool m_closeConfirmed = false;
};
