// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/Sheet.h"

#include "core/ui/ToastHUD.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A sheet is a child of its window, so it would inherit the style sheet of the panel it opens over (a dark panel's
// white text on the sheet's light face). Its own sheet sets every colour it shows, and a widget's own style sheet
// wins over the ones it inherits.
const QString kSheetStyle = QStringLiteral(
    "QMessageBox { background: rgb(246, 246, 246); }"
    "QMessageBox QWidget { color: rgb(34, 34, 34); background: transparent; }"
    "QMessageBox QLabel { color: rgb(34, 34, 34); background: transparent; }"
    "QMessageBox QPushButton { color: rgb(34, 34, 34); background: white; border: 1px solid rgb(190, 190, 190);"
    " border-radius: 4px; padding: 4px 16px; min-width: 48px; }"
    "QMessageBox QPushButton:hover { background: rgb(236, 246, 245); }"
    "QMessageBox QPushButton:pressed { background: rgb(220, 220, 220); }"
    "QMessageBox QPushButton:focus { border-color: rgb(0, 148, 140); }");

} // namespace

namespace Sheet {

QMessageBox *present(const AlertSheet &sheet, QWidget *parent, std::function<void(int button)> answered)
{
    QWidget *window = parent ? parent->window() : nullptr;
    const QMessageBox::Icon icon =
        sheet.icon == AlertSheet::Icon::Information ? QMessageBox::Information : QMessageBox::Warning;
    // A sheet shows as a window of its own: one without a title of its own is titled "提示", as alerts are.
    const QString title = sheet.title.isEmpty() ? QStringLiteral("提示") : sheet.title;
    auto *box = new QMessageBox(icon, title, sheet.message, QMessageBox::NoButton, window);
    box->setStyleSheet(kSheetStyle);
    box->setTextFormat(Qt::PlainText);
    if (!sheet.informative.isEmpty()) {
        box->setInformativeText(sheet.informative);
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < sheet.buttons.size(); ++i) {
        const QMessageBox::ButtonRole role =
            i == sheet.cancelButton ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.append(box->addButton(sheet.buttons.at(i), role));
    }
    if (sheet.cancelButton >= 0 && sheet.cancelButton < buttons.size())
        box->setEscapeButton(buttons.at(sheet.cancelButton));
    box->setAttribute(Qt::WA_DeleteOnClose);
    const int cancel = sheet.cancelButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, cancel, answered = std::move(answered)](int) {
        if (!answered)
            return;
        const int index = int(buttons.indexOf(box->clickedButton()));
        answered(index >= 0 ? index : cancel);
    });
    if (window) {
        box->open(); // window-modal on its window
    } else {
        // open() would make the box window-modal, which without a window blocks nothing.
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
    return box;
}

QMessageBox *alert(QWidget *parent, const QString &message, std::function<void()> answered)
{
    AlertSheet sheet;
    sheet.title = QStringLiteral("提示");
    sheet.message = message;
    return present(sheet, parent, [answered = std::move(answered)](int) {
        if (answered)
            answered();
    });
}

QMessageBox *confirm(QWidget *parent, const QString &message, const QString &informative,
                     std::function<void()> confirmed)
{
    AlertSheet sheet;
    sheet.title = QStringLiteral("提示");
    sheet.message = message;
    sheet.informative = informative;
    sheet.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
    sheet.cancelButton = 0;
    return present(sheet, parent, [confirmed = std::move(confirmed)](int button) {
        if (button == 1 && confirmed)
            confirmed();
    });
}

} // namespace Sheet

void SheetAlertPresenter::present(const AlertSheet &sheet, QObject *window, std::function<void(int button)> answered)
{
    Sheet::present(sheet, qobject_cast<QWidget *>(window), std::move(answered));
}

void SheetAlertPresenter::showErrorToast(const QString &text)
{
    ToastHUD::showError(text);
}
