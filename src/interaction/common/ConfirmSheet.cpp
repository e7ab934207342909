// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/common/ConfirmSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace ConfirmSheet {

QMessageBox *present(QWidget *window, const QString &message, const QString &text, std::function<void()> confirmed)
{
    auto *sheet = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::NoButton, window);
    sheet->setObjectName(QStringLiteral("ConfirmSheet"));
    sheet->setTextFormat(Qt::PlainText);
    sheet->setInformativeText(text);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    QPushButton *confirm = sheet->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QObject::connect(sheet, &QMessageBox::finished, sheet, [sheet, confirm, confirmed = std::move(confirmed)] {
        if (sheet->clickedButton() == confirm && confirmed)
            confirmed();
    });
    sheet->open();
    return sheet;
}

} // namespace ConfirmSheet
