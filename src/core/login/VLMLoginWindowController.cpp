// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMLoginWindowController.h"

#include "app/AppDelegate.h"
#include "login/VLMLoginViewController.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hosts the login content in a fixed-size window and decides what a close means. A click on the
// close control and a call of closeFromProgram() both end in closeEvent(), where
// m_closingFromProgram tells them apart. A program close is accepted; any other is refused and
// becomes a question whose confirmation terminates the application.
constexpr int kWidth = 360;
constexpr int kHeight = 440;

} // namespace

VLMLoginWindowController::VLMLoginWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Velmora"));
    // Keeps Qt from ending the application when this window closes after a login.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new VLMLoginViewController(this);
    layout->addWidget(m_content);
    setFixedSize(kWidth, kHeight);
}

void VLMLoginWindowController::closeFromProgram()
{
    // close() delivers its event before returning, so the flag covers this one call.
    m_closingFromProgram = true;
    close();
    m_closingFromProgram = false;
}

void VLMLoginWindowController::closeEvent(QCloseEvent *event)
{
    if (m_closingFromProgram) {
        event->accept();
        return;
    }
    event->ignore();
    auto *sheet = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("您确定要退出Velmora吗"),
                                  QMessageBox::NoButton, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    QPushButton *confirm = sheet->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    // open() does not block, so the answer is handled here.
    connect(sheet, &QMessageBox::finished, this, [sheet, confirm] {
        if (sheet->clickedButton() == confirm)
            AppDelegate::shared()->terminate();
    });
    sheet->open();
}
