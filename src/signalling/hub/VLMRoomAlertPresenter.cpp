// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMRoomAlertPresenter.h"

#include "core/session/PZSingleton.h"

#include <QDebug>

namespace {

void present(AlertSheet::Icon icon, const QString &text, std::function<void()> onClosed)
{
    PZSingleton *session = PZSingleton::getInstance();
    AlertPresenter *presenter = session->alertPresenter();
    if (!presenter) {
        qWarning().noquote() << QStringLiteral("room alert: %1").arg(text);
        return;
    }
    AlertSheet sheet;
    sheet.icon = icon;
    sheet.title = QStringLiteral("提示");
    sheet.message = text; // server and peer texts are shown as plain text by every presenter
    presenter->present(sheet, session->mainWindowObject(), [onClosed = std::move(onClosed)](int) {
        if (onClosed)
            onClosed();
    });
}

} // namespace

void VLMMessageBoxAlertPresenter::showLostConnectionSheet(std::function<void()> onConfirm)
{
    present(AlertSheet::Icon::Warning, QStringLiteral("与服务器断开连接"), std::move(onConfirm));
}

void VLMMessageBoxAlertPresenter::showAlert(const QString &text, std::function<void()> onClosed)
{
    present(AlertSheet::Icon::Information, text, std::move(onClosed));
}
