// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/VLMMainWindowController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

VLMMainWindowControllerDelegate::~VLMMainWindowControllerDelegate() = default;

VLMMainWindowController::VLMMainWindowController(av::LegacyAvStack *legacy, QWidget *parent)
    : QWidget(parent, Qt::Window), m_console(new VLMMainViewController(legacy, this))
{
    setObjectName(QStringLiteral("VLMMainWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_console);
    m_console->setDelegate(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const Sizes sizes = sizesForScreen(screen->geometry().size());
        resize(sizes.content);
        setMaximumSize(sizes.maximum);
        setMinimumSize(sizes.minimum);
    }
}

VLMMainWindowController::Sizes VLMMainWindowController::sizesForScreen(const QSize &screen)
{
    const int w = screen.width();
    const int h = screen.height();
    return {QSize(2 * w / 3, 2 * h / 3), QSize(w, h), QSize(w / 2, h / 2)};
}

void VLMMainWindowController::setLiveID(const QString &liveID)
{
    m_liveID = liveID;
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
    m_console->leaveLive();
    QWidget::closeEvent(event);
}
