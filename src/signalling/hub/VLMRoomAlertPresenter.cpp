// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "hub/VLMRoomAlertPresenter.h"

#include "session/PZSingleton.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

void openBox(QMessageBox::Icon icon, const QString &text, std::function<void()> onClosed)
{
    QWidget *window = PZSingleton::getInstance()->mainWindowC();
    auto *box = new QMessageBox(icon, QStringLiteral("提示"), text, QMessageBox::NoButton, window);
    box->setTextFormat(Qt::PlainText); // server and peer texts are never read as markup
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [onClosed = std::move(onClosed)](int) {
        if (onClosed)
            onClosed();
    });
    box->open();
}

} // namespace

void VLMMessageBoxAlertPresenter::showLostConnectionSheet(std::function<void()> onConfirm)
{
    openBox(QMessageBox::Warning, QStringLiteral("与服务器断开连接"), std::move(onConfirm));
}

void VLMMessageBoxAlertPresenter::showAlert(const QString &text, std::function<void()> onClosed)
{
    openBox(QMessageBox::Information, text, std::move(onClosed));
}
