// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/RoomSession.h"

#include "signalling/hub/VLMSocketManage.h"

namespace RoomSession {

void end(VLMSocketManageDelegate *owner, bool connectionOpened)
{
    VLMSocketManage *hub = VLMSocketManage::getInstance();
    if (connectionOpened)
        hub->closeSocket();
    if (hub->delegate() == owner)
        hub->setDelegate(nullptr);
}

} // namespace RoomSession
