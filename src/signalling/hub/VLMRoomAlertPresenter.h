// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the room hub shows its alerts. The default shows the application's sheets (the session's alert presenter) on
// the console window; a hub may be given another presenter (the room tests answer the alerts themselves).

#include "core/session/AlertPresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class VLMRoomAlertPresenter {
public:
    virtual ~VLMRoomAlertPresenter() = default;
    // The warning sheet "与服务器断开连接" with the one button "确定"; `onConfirm` runs when it is pressed. `notDone`
    // (may be empty) says, under it, what the user asked for that will not reach the room.
    virtual void showLostConnectionSheet(const QString &notDone, std::function<void()> onConfirm) = 0;
    // An alert "提示" with the text (plain text) and "确定"; `onClosed` runs when it is closed.
    virtual void showAlert(const QString &text, std::function<void()> onClosed) = 0;
    // An alert "提示" with the text and "确定" that outlives the live's window (shown while it closes).
    virtual void showNotice(const QString &text) = 0;
};

// The application's sheets. Without a window: window-modal on the console window when there is one, else
// application-modal. Given a window (the live window the hub belongs to), they are window-modal on it and go with
// it; once it is gone, nothing more is shown.
class VLMMessageBoxAlertPresenter : public VLMRoomAlertPresenter {
public:
    VLMMessageBoxAlertPresenter() = default;
    explicit VLMMessageBoxAlertPresenter(QObject *window) : m_window(window), m_ownWindow(true) { }
    void showLostConnectionSheet(const QString &notDone, std::function<void()> onConfirm) override;
    void showAlert(const QString &text, std::function<void()> onClosed) override;
    void showNotice(const QString &text) override;

private:
    // Shows the sheet on this presenter's window (the console window when it has none of its own).
    void present(AlertSheet::Icon icon, const QString &text, const QString &informative,
                 std::function<void()> onClosed) const;

    QPointer<QObject> m_window;
    bool m_ownWindow = false;
};
