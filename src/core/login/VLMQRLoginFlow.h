// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The QR-code login without its view: fetches a code, counts down to its replacement, polls its state every 2 s
// and, once a phone has confirmed it, hands the reply's session to the session handler. At most one fetch and one
// poll are in flight at a time, and each login completes once; a new code starts a new login. The view shows
// what the signals say.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class VLMQRLoginFlow : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int pollMs = 2000; // between two state checks
        int countdownMs = 1000; // one step of the countdown
        int expiryMarginSeconds = 30; // the code is replaced this long before it expires
    };

    explicit VLMQRLoginFlow(QObject *parent = nullptr);

    // The timing new flows start with (tests shorten it).
    static void setDefaultTiming(const Timing &timing);
    void setTiming(const Timing &timing) { m_timing = timing; }
    [[nodiscard]] const Timing &timing() const { return m_timing; }
    // Asked when a reply arrives: false (the login window is gone) stops everything.
    void setWanted(std::function<bool()> wanted) { m_wanted = std::move(wanted); }
    // Stores the session of a confirmed code's `data`; false when it holds no usable session (the poll goes on).
    void setSessionHandler(std::function<bool(const QJsonObject &data)> handler)
    {
        m_sessionHandler = std::move(handler);
    }

    void getQRImage();
    void startCheckQRStatus();
    void startCountdownWithSecond(qint64 seconds);
    void countdownHandler();
    void checkQRStatus();
    void stopAll();

    [[nodiscard]] QString qrToken() const { return m_qrToken; }
    [[nodiscard]] qint64 qrTokenExprie() const { return m_qrTokenExprie; }
    [[nodiscard]] qint64 countdownNum() const { return m_countdownNum; }
    [[nodiscard]] bool isPolling() const { return m_checkQRStatusTimer; }
    [[nodiscard]] bool isCountingDown() const { return m_countdownTimer; }
    [[nodiscard]] bool isLoggedIn() const { return m_completed; }

    // The text of a code state ("free" -> "等待扫描", ...); the empty text for an unknown state.
    [[nodiscard]] static QString statusText(const QString &status);
    // "(二维码<n>s后重新刷新)".
    [[nodiscard]] static QString countdownText(qint64 seconds);

signals:
    void fetchStarted();
    // The fetch ended (either way); on failure `error` has the text to show.
    void fetchFinished(const std::optional<NQAPIError> &error);
    // A new code: its token and its image (the bytes of a PNG or JPEG; empty when the reply had none).
    void qrCodeShown(const QString &token, const QByteArray &image);
    void countdownChanged(qint64 seconds);
    void statusChanged(const QString &text);
    void loginCompleted();

private:
    void onQRImage(const QJsonObject &reply, const std::optional<NQAPIError> &error);
    void onQRStatus(const QJsonObject &reply, const std::optional<NQAPIError> &error);
    [[nodiscard]] bool wanted() const { return !m_wanted || m_wanted(); }
    void updateQRStatus(const QString &status);

    Timing m_timing;
    std::function<bool()> m_wanted;
    std::function<bool(const QJsonObject &)> m_sessionHandler;
    QPointer<QTimer> m_checkQRStatusTimer;
    QPointer<QTimer> m_countdownTimer;
    QString m_qrToken;
    qint64 m_qrTokenExprie = 0;
    qint64 m_countdownNum = 0;
    bool m_fetching = false;
    bool m_polling = false;
    bool m_completed = false;
};
