// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// How the room hub shows its alerts. The default shows the application's sheets (the session's alert presenter) on
// the console window; a hub may be given another presenter (the room tests answer the alerts themselves).

#include <QString>

#include <functional>

class VLMRoomAlertPresenter {
public:
    virtual ~VLMRoomAlertPresenter() = default;
    // The warning sheet "与服务器断开连接" with the one button "确定"; `onConfirm` runs when it is pressed.
    virtual void showLostConnectionSheet(std::function<void()> onConfirm) = 0;
    // An alert "提示" with the text (plain text) and "确定"; `onClosed` runs when it is closed.
    virtual void showAlert(const QString &text, std::function<void()> onClosed) = 0;
};

// The application's sheets: window-modal on the console window when there is one, else application-modal.
class VLMMessageBoxAlertPresenter : public VLMRoomAlertPresenter {
public:
    void showLostConnectionSheet(std::function<void()> onConfirm) override;
    void showAlert(const QString &text, std::function<void()> onClosed) override;
};
