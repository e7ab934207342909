// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The login window's content: the logo and three tabs (QR code, user name, meeting number). The QR tab is the
// default and keeps polling whichever tab is shown. The user-name and meeting-number tabs are installed as
// factories; while one is not installed its tab is empty.

#include <QWidget>

#include <functional>

class QPushButton;
class VLMLoginQRCodeViewController;

class VLMLoginViewController : public QWidget {
    Q_OBJECT
public:
    using TabFactory = std::function<QWidget *(QWidget *parent)>;
    static void setUserNameTabFactory(TabFactory factory);
    static void setMeetingNumberTabFactory(TabFactory factory);

    static constexpr int kQrTag = 101;
    static constexpr int kUserNameTag = 102;
    static constexpr int kMeetingTag = 103;

    explicit VLMLoginViewController(QWidget *parent = nullptr);

    void selectBtnClick(int tag);
    void logoBtnClick();

    [[nodiscard]] VLMLoginQRCodeViewController *qrVC() const { return m_qrVC; }
    [[nodiscard]] QWidget *unVC() const { return m_unVC; }
    [[nodiscard]] QWidget *customVC() const { return m_customVC; }
    [[nodiscard]] QPushButton *tabButton(int tag) const;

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
