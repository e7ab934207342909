// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The home window after login: narrow and of fixed size (350 wide, three quarters of the screen high).

#include <QWidget>

class VLMLiveListViewController;

class VLMliveListWindownController : public QWidget {
    Q_OBJECT
public:
    explicit VLMliveListWindownController(QWidget *parent = nullptr);

    [[nodiscard]] VLMLiveListViewController *listVC() const { return m_listVC; }

private:
    VLMLiveListViewController *m_listVC = nullptr;
};
