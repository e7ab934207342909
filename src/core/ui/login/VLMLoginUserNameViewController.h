// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window's user-name tab: a user name and a password, sent to the production API host. A successful reply
// ends in the same login completion as the QR-code login.

#include <QWidget>

class QLineEdit;
class QPushButton;
class UserSession;

class VLMLoginUserNameViewController : public QWidget {
    Q_OBJECT
public:
    // The login fills the session, which must outlive the tab.
    explicit VLMLoginUserNameViewController(UserSession &session, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *userNameTF() const { return m_userNameTF; }
    [[nodiscard]] QLineEdit *passwordTF() const { return m_passwordTF; }
    [[nodiscard]] QPushButton *loginBtn() const { return m_loginBtn; }

    void loginbtnHandler();
    void stepOne();
    void luanchLiveListWindow();

signals:
    // The login and its post-login steps are done: the home window may open.
    void loginFinished();
    // The post-login steps failed and their sheet was confirmed: the application quits.
    void quitRequested();

private:
    UserSession &m_session;
    QLineEdit *m_userNameTF = nullptr;
    QLineEdit *m_passwordTF = nullptr;
    QPushButton *m_loginBtn = nullptr;
    bool m_sending = false;
};
