// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/VLMMainWindowController.h"

#include "console/bar/LiveBottomToolsViewController.h"

#include "core/session/PZSingleton.h"
#include "core/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

VLMMainWindowControllerDelegate::~VLMMainWindowControllerDelegate() = default;

VLMMainWindowController::VLMMainWindowController(UserSession &session, av::LegacyAvStack *legacy, QWidget *parent)
    : QWidget(parent, Qt::Window), m_console(new VLMMainViewController(session, legacy, this))
{
    setObjectName(QStringLiteral("VLMMainWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_console);
    m_console->setDelegate(this);
    WindowPlacement::sizeForPrimaryScreen(this);
    // On a small screen half its width may be too little: never narrower than the side menu, the chat column and
    // the bottom bar's buttons that never give way.
    const int least = m_console->menuWidth() + m_console->chatWidth() + LiveBottomToolsViewController::kLeastWidth;
    if (minimumWidth() < least)
        setMinimumWidth(std::min(least, maximumWidth()));
}

void VLMMainWindowController::setLiveID(const QString &liveID)
{
    m_console->setLiveID(liveID);
}

void VLMMainWindowController::closeLive()
{
    m_console->closeLive();
}

void VLMMainWindowController::liveWindowDidclose()
{
    if (auto *delegate = std::exchange(m_delegate, nullptr))
        delegate->liveWindowDidclose();
}

void VLMMainWindowController::closeEvent(QCloseEvent *event)
{
    if (m_console->hasLeft()) {
        QWidget::closeEvent(event);
        return;
    }
    // The window's close button never closes at once: a sheet asks, and "确定" closes the live.
    event->ignore();
    AlertPresenter *presenter = PZSingleton::getInstance()->alertPresenter();
    if (!presenter)
        return;
    const AlertSheet sheet = AlertSheet::confirmation(QStringLiteral("您确定要退出直播?"));
    QPointer<VLMMainViewController> console(m_console);
    presenter->present(sheet, this, [console](int button) {
        if (button == 1 && console)
            console->closeLive();
    });
    // Answered at once (the live was left while this close was under way): this close goes ahead.
    if (m_console->hasLeft())
        QWidget::closeEvent(event);
}
