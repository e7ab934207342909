// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The end of a live window's room session (the console's or the quiz window's): the connection closes when the
// window opened one, and the window stops being the room hub's delegate.

class VLMSocketManageDelegate;

namespace RoomSession {

void end(VLMSocketManageDelegate *owner, bool connectionOpened);

} // namespace RoomSession
