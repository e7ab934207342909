// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one way the client shows an alert or a confirmation: a message box, always with plain text, window-modal on
// the window of `parent` when one is given, else application-modal (it then blocks every other window). It returns
// at once and answers through a callback: no nested event loop.

#include "core/session/AlertPresenter.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace Sheet {

// Shows the sheet; `answered` runs once with the index of the pressed button (the cancel button's index when the
// sheet is closed otherwise). The sheet deletes itself when answered.
QMessageBox *present(const AlertSheet &sheet, QWidget *parent, std::function<void(int button)> answered = {});

// A warning with "提示" as title, the message and the one button "确定".
QMessageBox *alert(QWidget *parent, const QString &message, std::function<void()> answered = {});

// A warning with "提示" as title, the message, the informative text, and "取消" and "确定"; `confirmed` runs only
// when "确定" is pressed.
QMessageBox *confirm(QWidget *parent, const QString &message, const QString &informative,
                     std::function<void()> confirmed);

} // namespace Sheet

// The application's alert presenter: real sheets and the error toast.
class SheetAlertPresenter : public AlertPresenter {
public:
    void present(const AlertSheet &sheet, QObject *window, std::function<void(int button)> answered) override;
    void showErrorToast(const QString &text) override;
};
