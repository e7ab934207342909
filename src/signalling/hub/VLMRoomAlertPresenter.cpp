// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMRoomAlertPresenter.h"

#include "core/session/PZSingleton.h"

#include <QDebug>

namespace {

void present(AlertSheet::Icon icon, const QString &text, QObject *window, std::function<void()> onClosed)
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
    presenter->present(sheet, window, [onClosed = std::move(onClosed)](int) {
        if (onClosed)
            onClosed();
    });
}

} // namespace

QObject *VLMMessageBoxAlertPresenter::window() const
{
    return m_ownWindow ? m_window.data() : PZSingleton::getInstance()->mainWindowObject();
}

void VLMMessageBoxAlertPresenter::showLostConnectionSheet(std::function<void()> onConfirm)
{
    if (m_ownWindow && !m_window)
        return; // the window of the live is gone
    present(AlertSheet::Icon::Warning, QStringLiteral("与服务器断开连接"), window(), std::move(onConfirm));
}

void VLMMessageBoxAlertPresenter::showAlert(const QString &text, std::function<void()> onClosed)
{
    if (m_ownWindow && !m_window)
        return;
    present(AlertSheet::Icon::Information, text, window(), std::move(onClosed));
}
