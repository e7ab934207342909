// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginQRCodeViewController.h"

#include "core/ui/login/VLMLoginCompletion.h"
#include "core/login/VLMLoginDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ToastHUD.h"

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kQrSide = 200;

QString statusText(const QString &status)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("free"), QStringLiteral("等待扫描")},   {QStringLiteral("expired"), QStringLiteral("二维码已过期")},
        {QStringLiteral("scanned"), QStringLiteral("已扫描")},  {QStringLiteral("granted"), QStringLiteral("已授权")},
        {QStringLiteral("refused"), QStringLiteral("拒绝授权")}, {QStringLiteral("logined"), QStringLiteral("已登录")}};
    return texts.value(status);
}

} // namespace

VLMLoginQRCodeViewController::VLMLoginQRCodeViewController(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    m_qrImageView = new QLabel(this);
    m_qrImageView->setFixedSize(kQrSide, kQrSide);
    m_qrImageView->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrImageView, 0, Qt::AlignHCenter);
    m_qrStatusLabel = new QLabel(this);
    m_qrStatusLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrStatusLabel);
    m_countdownLabel = new QLabel(this);
    m_countdownLabel->setAlignment(Qt::AlignCenter);
    m_countdownLabel->setStyleSheet(QStringLiteral("color: rgb(130,130,130);"));
    layout->addWidget(m_countdownLabel);
}

bool VLMLoginQRCodeViewController::loginWindowVisible() const
{
    return window()->isVisible();
}

void VLMLoginQRCodeViewController::getQRImage()
{
    if (m_fetching || m_completed)
        return;
    ToastHUD::showMessage(QStringLiteral("加载中"), this);
    m_qrStatusLabel->setText(QStringLiteral("等待扫描"));
    m_fetching = true;
    VLMLoginDataEngine::getQRImageWithControl(
        this, [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) { onQRImage(reply, error); });
}

void VLMLoginQRCodeViewController::onQRImage(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    m_fetching = false;
    ToastHUD::hideHUDForView(this);
    if (!loginWindowVisible()) {
        stopAll();
        return;
    }
    if (error) {
        PZSingleton::showAlertWithContent(error->description, window());
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_qrToken = data.value(QStringLiteral("oauth_qrcode_token")).toString();
    m_qrTokenExprie = data.value(QStringLiteral("oauth_qrcode_token_expire")).toVariant().toLongLong();
    QString base64 = data.value(QStringLiteral("qrcode_base64")).toString();
    if (base64.startsWith(QLatin1String("data:image")))
        base64 = base64.section(QLatin1Char(','), 1);
    QPixmap image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()));
    m_qrImageView->setPixmap(
        image.isNull() ? QPixmap() : image.scaled(m_qrImageView->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    startCheckQRStatus();
    startCountdownWithSecond(m_qrTokenExprie - kExpiryMarginSeconds);
    emit qrCodeShown(m_qrToken);
}

void VLMLoginQRCodeViewController::startCheckQRStatus()
{
    delete m_checkQRStatusTimer;
    m_checkQRStatusTimer = new QTimer(this);
    m_checkQRStatusTimer->setInterval(kPollMs);
    connect(m_checkQRStatusTimer, &QTimer::timeout, this, &VLMLoginQRCodeViewController::checkQRStatus);
    m_checkQRStatusTimer->start();
}

void VLMLoginQRCodeViewController::startCountdownWithSecond(qint64 seconds)
{
    delete m_countdownTimer;
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(kCountdownMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &VLMLoginQRCodeViewController::countdownHandler);
    m_countdownTimer->start();
    m_countdownNum = seconds;
    m_countdownLabel->setText(QStringLiteral("(二维码%1s后重新刷新)").arg(m_countdownNum));
}

void VLMLoginQRCodeViewController::countdownHandler()
{
    --m_countdownNum;
    if (m_countdownNum < 0) {
        // While a fetch is outstanding the old timers keep running; no second fetch is sent meanwhile.
        getQRImage();
        return;
    }
    m_countdownLabel->setText(QStringLiteral("(二维码%1s后重新刷新)").arg(m_countdownNum));
}

void VLMLoginQRCodeViewController::checkQRStatus()
{
    if (m_polling || m_completed || m_qrToken.isEmpty())
        return;
    m_polling = true;
    VLMLoginDataEngine::checkQRStatusWithControl(
        this, m_qrToken,
        [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) { onQRStatus(reply, error); });
}

void VLMLoginQRCodeViewController::onQRStatus(const QJsonObject &reply, const std::optional<NQAPIError> &error)
{
    m_polling = false;
    if (!loginWindowVisible()) {
        stopAll();
        return;
    }
    if (error || m_completed)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("user_detail")).isObject()) {
        if (!VLMLoginCompletion::storeSession(data, this))
            return;
        m_completed = true;
        stopAll();
        stepOne();
        updateQRStatus(QStringLiteral("logined"));
        emit loginCompleted();
        return;
    }
    updateQRStatus(data.value(QStringLiteral("status")).toString());
}

void VLMLoginQRCodeViewController::updateQRStatus(const QString &status)
{
    const QString text = statusText(status);
    if (!text.isEmpty())
        m_qrStatusLabel->setText(text);
}

void VLMLoginQRCodeViewController::stopAll()
{
    delete m_checkQRStatusTimer;
    delete m_countdownTimer;
}

void VLMLoginQRCodeViewController::stepOne()
{
    QPointer<VLMLoginQRCodeViewController> self(this);
    VLMLoginCompletion::finishWithPostLoginSteps(this, [self](bool done) {
        if (!self)
            return;
        if (done)
            self->luanchLiveListWindow();
        else
            emit self->quitRequested();
    });
}

void VLMLoginQRCodeViewController::luanchLiveListWindow()
{
    emit loginFinished();
}
