// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginWindowController.h"

#include "core/ui/Sheet.h"
#include "core/ui/login/VLMLoginViewController.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 440;

} // namespace

VLMLoginWindowController::VLMLoginWindowController(UserSession &session, QWidget *userNameTab,
                                                   QWidget *meetingNumberTab, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Velmora"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new VLMLoginViewController(session, userNameTab, meetingNumberTab, this);
    connect(m_content, &VLMLoginViewController::loginFinished, this, &VLMLoginWindowController::loginFinished);
    connect(m_content, &VLMLoginViewController::quitRequested, this, &VLMLoginWindowController::quitRequested);
    connect(m_content, &VLMLoginViewController::websiteRequested, this, &VLMLoginWindowController::websiteRequested);
    layout->addWidget(m_content);
    setFixedSize(kWidth, kHeight);
}

void VLMLoginWindowController::closeFromProgram()
{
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
    QPointer<VLMLoginWindowController> self(this);
    Sheet::confirm(this, QStringLiteral("您确定要退出Velmora吗"), QString(), [self] {
        if (self)
            emit self->quitRequested();
    });
}
