// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMRoomAlertPresenter.h"

#include "core/models/ServerText.h"
#include "core/session/PZSingleton.h"

#include <QDebug>

namespace {

// Shows the sheet through the application's alert presenter, on the window; only logged without a presenter.
void presentSheet(AlertPresenter *presenter, AlertSheet::Icon icon, const QString &text, const QString &informative,
                  QObject *window, std::function<void()> onClosed)
{
    if (!presenter) {
        qWarning().noquote() << QStringLiteral("room alert: %1").arg(ServerText::logged(text));
        return;
    }
    AlertSheet sheet;
    sheet.icon = icon;
    sheet.title = QStringLiteral("提示");
    sheet.message = text; // server and peer texts are shown as plain text by every presenter
    sheet.informative = informative;
    presenter->present(sheet, window, [onClosed = std::move(onClosed)](int) {
        if (onClosed)
            onClosed();
    });
}

} // namespace

void VLMMessageBoxAlertPresenter::present(AlertSheet::Icon icon, const QString &text, const QString &informative,
                                          std::function<void()> onClosed) const
{
    // The application's services: its alert presenter and, for a hub without a window of its own, the console's.
    const PZSingleton *application = PZSingleton::getInstance();
    QObject *window = m_ownWindow ? m_window.data() : application->mainWindowObject();
    presentSheet(application->alertPresenter(), icon, text, informative, window, std::move(onClosed));
}

void VLMMessageBoxAlertPresenter::showLostConnectionSheet(const QString &notDone, std::function<void()> onConfirm)
{
    if (m_ownWindow && !m_window)
        return; // the window of the live is gone
    present(AlertSheet::Icon::Warning, QStringLiteral("与服务器断开连接"), notDone, std::move(onConfirm));
}

void VLMMessageBoxAlertPresenter::showAlert(const QString &text, std::function<void()> onClosed)
{
    if (m_ownWindow && !m_window)
        return;
    present(AlertSheet::Icon::Information, text, QString(), std::move(onClosed));
}

void VLMMessageBoxAlertPresenter::showNotice(const QString &text)
{
    // Application-modal, on no window: it stays when the live's window closes.
    presentSheet(PZSingleton::getInstance()->alertPresenter(), AlertSheet::Icon::Warning, text, QString(), nullptr, {});
}
