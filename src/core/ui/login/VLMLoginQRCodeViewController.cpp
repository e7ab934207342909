// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginQRCodeViewController.h"

#include "core/session/PZSingleton.h"
#include "core/ui/ToastHUD.h"
#include "core/ui/login/VLMLoginCompletion.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kQrSide = 200;

} // namespace

VLMLoginQRCodeViewController::VLMLoginQRCodeViewController(UserSession &session, QWidget *parent)
    : QWidget(parent), m_session(session)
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

    m_flow = new VLMQRLoginFlow(this);
    // Replies that arrive after the login window has gone stop the flow.
    m_flow->setWanted([this] { return window()->isVisible(); });
    m_flow->setSessionHandler(
        [this](const QJsonObject &data) { return VLMLoginCompletion::storeSession(m_session, data, this); });
    connect(m_flow, &VLMQRLoginFlow::fetchStarted, this,
            [this] { ToastHUD::showMessage(QStringLiteral("加载中"), this); });
    connect(m_flow, &VLMQRLoginFlow::fetchFinished, this, [this](const std::optional<NQAPIError> &error) {
        ToastHUD::hideHUDForView(this);
        // While the code keeps failing to refresh (each countdown step asks again), one sheet stands at a time.
        if (!error || m_errorSheetShown)
            return;
        m_errorSheetShown = true;
        QPointer<VLMLoginQRCodeViewController> self(this);
        PZSingleton::showAlertWithContent(error->description, window(), [self] {
            if (self)
                self->m_errorSheetShown = false;
        });
    });
    connect(m_flow, &VLMQRLoginFlow::qrCodeShown, this, &VLMLoginQRCodeViewController::showCode);
    connect(m_flow, &VLMQRLoginFlow::countdownChanged, this,
            [this](qint64 seconds) { m_countdownLabel->setText(VLMQRLoginFlow::countdownText(seconds)); });
    connect(m_flow, &VLMQRLoginFlow::statusChanged, m_qrStatusLabel, &QLabel::setText);
    connect(m_flow, &VLMQRLoginFlow::loginCompleted, this, [this] {
        stepOne();
        emit loginCompleted();
    });
}

void VLMLoginQRCodeViewController::showCode(const QString &token, const QByteArray &image)
{
    QPixmap pixmap;
    pixmap.loadFromData(image);
    m_qrImageView->setPixmap(pixmap.isNull()
                                 ? QPixmap()
                                 : pixmap.scaled(m_qrImageView->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    emit qrCodeShown(token);
}

void VLMLoginQRCodeViewController::stepOne()
{
    VLMLoginCompletion::finishLoginTab(
        m_session, this, [this] { luanchLiveListWindow(); }, [this] { emit quitRequested(); });
}

void VLMLoginQRCodeViewController::luanchLiveListWindow()
{
    emit loginFinished();
}
