// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The QR-code tab of the login window: fetches a code, shows it with a countdown to its replacement, polls its
// state every 2 s and, once a phone has confirmed it, finishes the login. At most one fetch and one poll are in
// flight at a time, and the login completion runs once.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
#include <QTimer>

class VLMLoginQRCodeViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;
    static constexpr int kCountdownMs = 1000;
    static constexpr int kExpiryMarginSeconds = 30;

    explicit VLMLoginQRCodeViewController(QWidget *parent = nullptr);

    void getQRImage();
    void startCheckQRStatus();
    void startCountdownWithSecond(qint64 seconds);
    void countdownHandler();
    void checkQRStatus();
    void updateQRStatus(const QString &status);
    void stopAll();
    void stepOne();
    void luanchLiveListWindow();

    [[nodiscard]] QLabel *qrImageView() const { return m_qrImageView; }
    [[nodiscard]] QLabel *qrStatusLabel() const { return m_qrStatusLabel; }
    [[nodiscard]] QLabel *countdownLabel() const { return m_countdownLabel; }
    [[nodiscard]] QString qrToken() const { return m_qrToken; }
    [[nodiscard]] qint64 qrTokenExprie() const { return m_qrTokenExprie; }
    [[nodiscard]] qint64 countdownNum() const { return m_countdownNum; }
    [[nodiscard]] bool isPolling() const { return m_checkQRStatusTimer; }
    [[nodiscard]] bool isCountingDown() const { return m_countdownTimer; }
    [[nodiscard]] bool isLoggedIn() const { return m_completed; }

signals:
    void qrCodeShown(const QString &token);
    // The phone confirmed the code and the session is stored; the post-login steps run next.
    void loginCompleted();
    // The post-login steps are done: the home window may open.
    void loginFinished();
    // The post-login steps failed and the user confirmed the sheet, which ends the application.
    void quitRequested();

private:
    void onQRImage(const QJsonObject &reply, const std::optional<NQAPIError> &error);
    void onQRStatus(const QJsonObject &reply, const std::optional<NQAPIError> &error);
    [[nodiscard]] bool loginWindowVisible() const;

    QLabel *m_qrImageView = nullptr;
    QLabel *m_qrStatusLabel = nullptr;
    QLabel *m_countdownLabel = nullptr;
    QPointer<QTimer> m_checkQRStatusTimer;
    QPointer<QTimer> m_countdownTimer;
    QString m_qrToken;
    qint64 m_qrTokenExprie = 0;
    qint64 m_countdownNum = 0;
    bool m_fetching = false;
    bool m_polling = false;
    bool m_completed = false;
};
