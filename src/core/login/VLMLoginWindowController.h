// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window. The user can close it only by quitting: its close control asks "您确定要退出Velmora吗".
// A login closes it from the program without asking.

#include <QWidget>

class VLMLoginViewController;

class VLMLoginWindowController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLoginWindowController(QWidget *parent = nullptr);

    [[nodiscard]] VLMLoginViewController *contentViewController() const { return m_content; }
    void closeFromProgram();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLoginViewController *m_content = nullptr;
    bool m_closingFromProgram = false;
};
