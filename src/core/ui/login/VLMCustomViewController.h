// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window's meeting-number tab: an e-mail address, the meeting number and the number of attendees. The
// login is signed with the configured key and sent to the production host's webinar interface; after the login
// completion the meeting's detail is fetched and stored, and the home window shows it.

#include <QWidget>

class QLineEdit;
class QPushButton;
class UserSession;

class VLMCustomViewController : public QWidget {
    Q_OBJECT
public:
    // The login fills the session, which must outlive the tab.
    explicit VLMCustomViewController(UserSession &session, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *emailTF() const { return m_emailTF; }
    [[nodiscard]] QLineEdit *meetNumberTF() const { return m_meetNumberTF; }
    [[nodiscard]] QLineEdit *personCountTF() const { return m_personCountTF; }
    [[nodiscard]] QPushButton *loginBtn() const { return m_loginBtn; }

    void loginBtnClick();
    void stepOne();
    void getLiveDetail();
    void luanchLiveListWindow();

signals:
    void loginFinished();
    void quitRequested();

private:
    void fail(const QString &text, bool onWindow);

    UserSession &m_session;
    QLineEdit *m_emailTF = nullptr;
    QLineEdit *m_meetNumberTF = nullptr;
    QLineEdit *m_personCountTF = nullptr;
    QPushButton *m_loginBtn = nullptr;
    bool m_busy = false;
};
