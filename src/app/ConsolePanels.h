// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live console's panels from the content and interaction libraries, and the status-bar item's menu while the
// legacy path shares the screen.

#include "console/VLMConsolePanels.h"

class QSystemTrayIcon;

namespace ConsolePanels {

[[nodiscard]] VLMConsolePanels make();
// Lets the bottom bar put its "停止屏幕共享" menu on the status-bar item and take it off again.
void installStatusItemMenu(std::function<QSystemTrayIcon *()> barItem);

} // namespace ConsolePanels
