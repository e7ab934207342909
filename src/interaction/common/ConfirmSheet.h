// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The confirmation sheet of the quiz and survey screens: a message, a text, "取消" first and "确定" second, shown
// window-modal on the window and returning at once (no nested event loop). `confirmed` runs after "确定" only.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace ConfirmSheet {

QMessageBox *present(QWidget *window, const QString &message, const QString &text, std::function<void()> confirmed);

} // namespace ConfirmSheet
