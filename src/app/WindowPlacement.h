// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Where the application's windows go when they are opened or asked for again.

class QWidget;

namespace WindowPlacement {

// Centres the window on its screen (the primary screen while it has none).
void centre(QWidget *window);
// Shows the window in front and makes it key.
void bringToFront(QWidget *window);

} // namespace WindowPlacement
