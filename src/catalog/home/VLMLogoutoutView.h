// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The account panel over the whole live list: a dimmed cover with a white card holding the user's avatar, nickname,
// company and the application's version, a log-out button and a dismiss button. Clicks on the cover stay with the
// panel. The log-out itself is the application's (it knows every window to close first).

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class UserSession;

class VLMLogoutoutView : public QWidget {
    Q_OBJECT
public:
    // Shows the session's user as it is when the panel opens.
    explicit VLMLogoutoutView(UserSession &session, QWidget *parent = nullptr);

    // Called when the panel is dismissed.
    void setClose(std::function<void()> close) { m_close = std::move(close); }
    // The log-out, run by the log-out button.
    void setLogout(std::function<void()> logout) { m_logout = std::move(logout); }

    void dismissBtnClick();
    void logoutBtnClick();

    // The avatar's address: none for no avatar, an http(s) address as it is, else the path signed by the session.
    [[nodiscard]] static QString avatarAddress(UserSession &session, const QString &avatar);

    [[nodiscard]] QLabel *avatarImageView() const { return m_avatarImageView; }
    [[nodiscard]] QLabel *nicknameLabel() const { return m_nicknameLabel; }
    [[nodiscard]] QLabel *companyLabel() const { return m_companyLabel; }
    [[nodiscard]] QLabel *versionLabel() const { return m_versionLabel; }
    [[nodiscard]] QPushButton *logoutBtn() const { return m_logoutBtn; }
    [[nodiscard]] QPushButton *dismissBtn() const { return m_dismissBtn; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_close;
    std::function<void()> m_logout;
    QWidget *m_backgroundView = nullptr;
    QLabel *m_avatarImageView = nullptr;
    QLabel *m_nicknameLabel = nullptr;
    QLabel *m_companyLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QPushButton *m_logoutBtn = nullptr;
    QPushButton *m_dismissBtn = nullptr;
};
