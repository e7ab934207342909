// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live console's panels from the content and interaction libraries, and the status-bar item's menu while the
// legacy path shares the screen.

#include "console/VLMConsolePanels.h"

class QSystemTrayIcon;
class UserSession;
class VLMGiftPayments;

namespace ConsolePanels {

// `session`: the signed-in session the panels show. `giftPayments`: pays the gifts of every gift panel; it outlives
// the consoles (a payment answered after its console has closed is still settled and told). `barItem` is the
// application's status-bar item (none while there is none): the bottom bar puts its "停止屏幕共享" menu on it and
// takes it off again.
[[nodiscard]] VLMConsolePanels make(UserSession &session, VLMGiftPayments &giftPayments,
                                    std::function<QSystemTrayIcon *()> barItem);

} // namespace ConsolePanels
