// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Where the application's windows go and how large they are when they are opened or asked for again.

#include <QSize>

class QWidget;

namespace WindowPlacement {

// Centres the window on its screen (the primary screen while it has none).
void centre(QWidget *window);
// Shows the window in front and makes it key.
void bringToFront(QWidget *window);

// The sizes of a live window (the console, the live quiz) on a screen of the given size: content 2W/3 x 2H/3,
// maximum W x H, minimum W/2 x H/2.
struct Sizes {
    QSize content;
    QSize maximum;
    QSize minimum;
};
[[nodiscard]] Sizes sizesForScreen(const QSize &screen);
// Gives the window the sizes of a live window on the primary screen; nothing while there is no screen.
void sizeForPrimaryScreen(QWidget *window);

} // namespace WindowPlacement
