// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/login/VLMQRLoginFlow.h"

#include "core/login/VLMLoginDataEngine.h"

#include <QHash>

namespace {

// Runs the QR login as a cycle of timers and replies. getQRImage() requests a code; its reply
// starts a poll timer and a countdown timer, and a countdown below zero requests the next code.
// The replies arrive in onQRImage() and onQRStatus(), which first clear their in-flight flag and
// then ask wanted() whether to go on. A poll reply with a user_detail object that the session
// handler accepts stops both timers and reports the login.
VLMQRLoginFlow::Timing &defaultTiming()
{
    static VLMQRLoginFlow::Timing timing;
    return timing;
}

} // namespace

VLMQRLoginFlow::VLMQRLoginFlow(QObject *parent) : QObject(parent), m_timing(defaultTiming())
{ }

void VLMQRLoginFlow::setDefaultTiming(const Timing &timing)
{
    defaultTiming() = timing;
}

QString VLMQRLoginFlow::statusText(const QString &status)
{
    static const QHash<QString, QString> texts{{QStringLiteral("free"), QStringLiteral("等待扫描")},
                                               {QStringLiteral("expired"), QStringLiteral("二维码已过期")},
                                               {QStringLiteral("scanned"), QStringLiteral("已扫描")},
                                               {QStringLiteral("granted"), QStringLiteral("已授权")},
                                               {QStringLiteral("refused"), QStringLiteral("拒绝授权")},
                                               {QStringLiteral("logined"), QStringLiteral("已登录")}};
    return texts.value(status);
}

QString VLMQRLoginFlow::countdownText(qint64 seconds)
{
    return QStringLiteral("(二维码%1s后重新刷新)").arg(seconds);
}

void VLMQRLoginFlow::getQRImage()
{
    if (m_fetching)
        return;
    // A new code starts a new login: the window is shown again after a log-out.
    m_completed = false;
    m_fetching = true;
    emit fetchStarted();
    emit statusChanged(statusText(QStringLiteral("free")));
    VLMLoginDataEngine::getQRImageWithControl(
        this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) { onQRImage(reply, error); });
}

void VLMQRLoginFlow::onQRImage(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    m_fetching = false;
    if (!wanted()) {
        // Emitted here too, so that each fetchStarted() gets its end even when the result is
        // dropped.
        emit fetchFinished(std::nullopt);
        stopAll();
        return;
    }
    emit fetchFinished(error);
    // Timers of an earlier code are left running, so a countdown already below zero asks again on
    // its next tick.
    if (error)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_qrToken = data.value(QStringLiteral("oauth_qrcode_token")).toString();
    m_qrTokenExprie = data.value(QStringLiteral("oauth_qrcode_token_expire")).toVariant().toLongLong();
    QString base64 = data.value(QStringLiteral("qrcode_base64")).toString();
    // A data URI keeps just the part after its first comma: "data:image/png;base64,QUJD" becomes
    // "QUJD".
    if (base64.startsWith(QLatin1String("data:image")))
        base64 = base64.section(QLatin1Char(','), 1);
    const QByteArray image = QByteArray::fromBase64(base64.toLatin1());
    startCheckQRStatus();
    // With the default margin of 30, an expiry of 120 starts the countdown at 90.
    startCountdownWithSecond(m_qrTokenExprie - m_timing.expiryMarginSeconds);
    emit qrCodeShown(m_qrToken, image);
}

void VLMQRLoginFlow::startCheckQRStatus()
{
    // Restarting replaces the old timer, so two never poll side by side; deleting a null pointer
    // does nothing.
    delete m_checkQRStatusTimer;
    m_checkQRStatusTimer = new QTimer(this);
    m_checkQRStatusTimer->setInterval(m_timing.pollMs);
    connect(m_checkQRStatusTimer, &QTimer::timeout, this, &VLMQRLoginFlow::checkQRStatus);
    m_checkQRStatusTimer->start();
}

void VLMQRLoginFlow::startCountdownWithSecond(qint64 seconds)
{
    delete m_countdownTimer;
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(m_timing.countdownMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &VLMQRLoginFlow::countdownHandler);
    m_countdownTimer->start();
    m_countdownNum = seconds;
    emit countdownChanged(m_countdownNum);
}

void VLMQRLoginFlow::countdownHandler()
{
    --m_countdownNum;
    // Zero is still shown: from 2 the ticks give 1 and 0, and the third one fetches.
    if (m_countdownNum < 0) {
        // While a fetch is outstanding the old timers keep running; no second fetch is sent meanwhile.
        getQRImage();
        return;
    }
    emit countdownChanged(m_countdownNum);
}

void VLMQRLoginFlow::checkQRStatus()
{
    // A tick that finds a check still unanswered is dropped, so slow replies do not pile up
    // requests.
    if (m_polling || m_completed || m_qrToken.isEmpty())
        return;
    m_polling = true;
    VLMLoginDataEngine::checkQRStatusWithControl(
        this, m_qrToken,
        [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) { onQRStatus(reply, error); });
}

void VLMQRLoginFlow::onQRStatus(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    m_polling = false;
    if (!wanted()) {
        stopAll();
        return;
    }
    // A failed check is ignored without a signal; the running timer simply tries again.
    if (error || m_completed)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("user_detail")).isObject()) {
        // Without a handler the session counts as accepted. A refusal leaves m_completed false and
        // both timers running.
        if (m_sessionHandler && !m_sessionHandler(data))
            return;
        // Set before the signals, so their slots already see isLoggedIn() as true.
        m_completed = true;
        stopAll();
        updateQRStatus(QStringLiteral("logined"));
        emit loginCompleted();
        return;
    }
    updateQRStatus(data.value(QStringLiteral("status")).toString());
}

void VLMQRLoginFlow::updateQRStatus(const QString &status)
{
    const QString text = statusText(status);
    // An unknown state leaves the last text standing.
    if (!text.isEmpty())
        emit statusChanged(text);
}

void VLMQRLoginFlow::stopAll()
{
    // The QPointers become null on deletion, which turns isPolling() and isCountingDown() false.
    delete m_checkQRStatusTimer;
    delete m_countdownTimer;
}
