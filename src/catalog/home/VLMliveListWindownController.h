// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The home window after login: narrow and of fixed size (350 wide, three quarters of the screen high).

#include <QWidget>

class AppWindows;
class UserSession;
class VLMHomePages;
class VLMLiveListViewController;

class VLMliveListWindownController : public QWidget {
    Q_OBJECT
public:
    // The session, the window opener and `pages` (may be none) must outlive the window. It sets the session's
    // screen height.
    VLMliveListWindownController(UserSession &session, AppWindows &windows, VLMHomePages *pages = nullptr,
                                 QWidget *parent = nullptr);

    [[nodiscard]] VLMLiveListViewController *listVC() const { return m_listVC; }

private:
    VLMLiveListViewController *m_listVC = nullptr;
};
