// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centre(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar and borders, and move() places the frame's corner, so the
    // window is centred as the user sees it, within the area that task bars leave free.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Integer division rounds down: 1366 x 768 gives content 910 x 512 and minimum 683 x 384.
Sizes sizesForScreen(const QSize &screen)
{
    const int w = screen.width();
    const int h = screen.height();
    return {QSize(2 * w / 3, 2 * h / 3), QSize(w, h), QSize(w / 2, h / 2)};
}

void sizeForPrimaryScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const Sizes sizes = sizesForScreen(screen->geometry().size());
    // Two thirds lies between the half and full limits set next, so they leave this size as it is.
    window->resize(sizes.content);
    window->setMaximumSize(sizes.maximum);
    window->setMinimumSize(sizes.minimum);
}

} // namespace WindowPlacement
