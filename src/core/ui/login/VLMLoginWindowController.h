// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window. The user can close it only by quitting: its close control asks "您确定要退出Velmora吗".
// A login closes it from the program without asking. What the user asks for leaves through the signals.

#include <QWidget>

class UserSession;
class VLMLoginViewController;

class VLMLoginWindowController : public QWidget {
    Q_OBJECT
public:
    // The user-name and meeting-number tabs are taken over (none: an empty tab). The QR-code login fills the
    // session, which must outlive the window.
    explicit VLMLoginWindowController(UserSession &session, QWidget *userNameTab = nullptr,
                                      QWidget *meetingNumberTab = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] VLMLoginViewController *contentViewController() const { return m_content; }
    void closeFromProgram();

signals:
    void loginFinished();
    void quitRequested();
    void websiteRequested(const QUrl &url);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    VLMLoginViewController *m_content = nullptr;
    bool m_closingFromProgram = false;
};
