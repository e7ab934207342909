// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The delegate and the panels a room hub hands what it receives to. The live window registers them with its hub
// (VLMSocketManage::set...); each may be absent, and each leaves when it is destroyed.

class VLMChatReceiver;
class VLMLiveDisplayReceiver;
class VLMMenuReceiver;
class VLMOnlineUserReceiver;
class VLMRoomReceiver;
class VLMSlideListReceiver;
class VLMSlideShowReceiver;
class VLMSocketManageDelegate;
class VLMStageReceiver;

struct RoomPanels {
    VLMSocketManageDelegate *delegate = nullptr;
    VLMOnlineUserReceiver *online = nullptr;
    VLMLiveDisplayReceiver *display = nullptr;
    VLMChatReceiver *chat = nullptr;
    VLMSlideShowReceiver *slideShow = nullptr;
    VLMSlideListReceiver *slideList = nullptr;
    VLMMenuReceiver *menu = nullptr;
    VLMStageReceiver *stage = nullptr;
};
