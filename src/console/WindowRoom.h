// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room session of a live window (the console's or the quiz window's): the room hub of the window's live, made
// with the window and destroyed with it, reading the live and the user the window hands it. The window is the hub's
// delegate; end() closes the connection when the window opened one, and the window stops being the hub's delegate.

#include "signalling/hub/VLMSocketManage.h"

class VLMSocketManageDelegate;

class WindowRoom {
public:
    WindowRoom(VLMSocketManageDelegate *owner, LiveContext &live, UserSession &session);
    WindowRoom(const WindowRoom &) = delete;
    WindowRoom &operator=(const WindowRoom &) = delete;
    ~WindowRoom();

    [[nodiscard]] VLMSocketManage &hub() { return m_hub; }
    [[nodiscard]] const VLMSocketManage &hub() const { return m_hub; }
    // Opens the room connection (the owner makes itself the hub's delegate as its start asks).
    void open();
    void end();

private:
    VLMSocketManageDelegate *m_owner;
    VLMSocketManage m_hub;
    bool m_opened = false;
};
