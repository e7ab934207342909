// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/Sheet.h"

#include "core/ui/ToastHUD.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace Sheet {

QMessageBox *present(const AlertSheet &sheet, QWidget *parent, std::function<void(int button)> answered)
{
    QWidget *window = parent ? parent->window() : nullptr;
    const QMessageBox::Icon icon =
        sheet.icon == AlertSheet::Icon::Information ? QMessageBox::Information : QMessageBox::Warning;
    auto *box = new QMessageBox(icon, sheet.title, sheet.message, QMessageBox::NoButton, window);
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
