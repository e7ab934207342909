// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window's content: the logo and three tabs (QR code, user name, meeting number). The QR tab is the
// default and keeps polling whichever tab is shown. The user-name and meeting-number tabs are given by the
// application; while one is not given its tab is empty. It says what the user asked for through its signals.

#include <QWidget>

class QPushButton;
class UserSession;
class VLMLoginQRCodeViewController;

class VLMLoginViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQrTag = 101;
    static constexpr int kUserNameTag = 102;
    static constexpr int kMeetingTag = 103;

    // The tabs are taken over (none: an empty tab). The QR-code login fills the session, which must outlive the view.
    explicit VLMLoginViewController(UserSession &session, QWidget *userNameTab = nullptr,
                                    QWidget *meetingNumberTab = nullptr, QWidget *parent = nullptr);

    void selectBtnClick(int tag);
    void logoBtnClick();

    [[nodiscard]] VLMLoginQRCodeViewController *qrVC() const { return m_qrVC; }
    [[nodiscard]] QWidget *unVC() const { return m_unVC; }
    [[nodiscard]] QWidget *customVC() const { return m_customVC; }
    [[nodiscard]] QPushButton *tabButton(int tag) const;

signals:
    // A login ended with its post-login steps done: the home window may open.
    void loginFinished();
    // The user confirmed a sheet that ends the application.
    void quitRequested();
    // The logo was clicked: the product's web site.
    void websiteRequested(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setSelected(QPushButton *button, bool selected);

    QPushButton *m_logoBtn = nullptr;
    QWidget *m_bottomView = nullptr;
    QPushButton *m_qrCodeBtn = nullptr;
    QPushButton *m_unBtn = nullptr;
    QPushButton *m_customBtn = nullptr;
    VLMLoginQRCodeViewController *m_qrVC = nullptr;
    QWidget *m_unVC = nullptr;
    QWidget *m_customVC = nullptr;
};
