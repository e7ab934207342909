// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live console's panels from the content and interaction libraries, and the status-bar item's menu while the
// legacy path shares the screen.

#include "console/VLMConsolePanels.h"

class QSystemTrayIcon;
class UserSession;

namespace ConsolePanels {

// `session`: the signed-in session the panels show. `barItem` is the application's status-bar item (none while
// there is none): the bottom bar puts its "停止屏幕共享" menu on it and takes it off again.
[[nodiscard]] VLMConsolePanels make(UserSession &session, std::function<QSystemTrayIcon *()> barItem);

} // namespace ConsolePanels
