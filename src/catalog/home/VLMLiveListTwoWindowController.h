// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// "我的直播": a second narrow window with the lives on air and the upcoming lives, 10 points from the right edge of
// the screen. Its tabs follow the desktop's light or dark appearance; closing it asks first.

#include "catalog/lists/VLMLiveListNowViewController.h"

#include <QWidget>

class QDNumberField;
class VLMLiveListTabs;

class VLMLiveListTwoViewController : public QWidget, public VLMLiveListNowViewControllerDelegate {
    Q_OBJECT
public:
    explicit VLMLiveListTwoViewController(QWidget *parent = nullptr);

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
    VLMLiveListTabs *m_tabs = nullptr;
    QDNumberField *m_searchTextField = nullptr;
    bool m_dark = false;
};

class VLMLiveListTwoWindowController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLiveListTwoWindowController(QWidget *parent = nullptr);

    [[nodiscard]] VLMLiveListTwoViewController *liveListVC() const { return m_liveListVC; }

    // Opens the window, or brings the open one to the front, and makes it key.
    static VLMLiveListTwoWindowController *showShared();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLiveListTwoViewController *m_liveListVC = nullptr;
    bool m_closeConfirmed = false;
};
