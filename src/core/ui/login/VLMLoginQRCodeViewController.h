// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The QR-code tab of the login window: shows the QR login flow (the code, its countdown to its replacement and its
// state) and, once a phone has confirmed it, runs the post-login steps.

#include "core/login/VLMQRLoginFlow.h"

#include <QWidget>

class QLabel;
class UserSession;

class VLMLoginQRCodeViewController : public QWidget {
    Q_OBJECT
public:
    // The login fills the session, which must outlive the tab.
    explicit VLMLoginQRCodeViewController(UserSession &session, QWidget *parent = nullptr);

    [[nodiscard]] VLMQRLoginFlow *flow() const { return m_flow; }

    void getQRImage() { m_flow->getQRImage(); }
    void stopAll() { m_flow->stopAll(); }
    void stepOne();
    void luanchLiveListWindow();

    [[nodiscard]] QLabel *qrImageView() const { return m_qrImageView; }
    [[nodiscard]] QLabel *qrStatusLabel() const { return m_qrStatusLabel; }
    [[nodiscard]] QLabel *countdownLabel() const { return m_countdownLabel; }
    [[nodiscard]] QString qrToken() const { return m_flow->qrToken(); }
    [[nodiscard]] qint64 qrTokenExprie() const { return m_flow->qrTokenExprie(); }
    [[nodiscard]] qint64 countdownNum() const { return m_flow->countdownNum(); }
    [[nodiscard]] bool isPolling() const { return m_flow->isPolling(); }
    [[nodiscard]] bool isCountingDown() const { return m_flow->isCountingDown(); }
    [[nodiscard]] bool isLoggedIn() const { return m_flow->isLoggedIn(); }

signals:
    void qrCodeShown(const QString &token);
    // The phone confirmed the code and the session is stored; the post-login steps run next.
    void loginCompleted();
    // The post-login steps are done: the home window may open.
    void loginFinished();
    // The post-login steps failed and the user confirmed the sheet, which ends the application.
    void quitRequested();

private:
    void showCode(const QString &token, const QByteArray &image);

    UserSession &m_session;
    VLMQRLoginFlow *m_flow = nullptr;
    QLabel *m_qrImageView = nullptr;
    QLabel *m_qrStatusLabel = nullptr;
    QLabel *m_countdownLabel = nullptr;
    bool m_errorSheetShown = false;
};
