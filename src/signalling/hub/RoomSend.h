// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What became of a room command:
// - Written: the room's socket took it;
// - Kept: the room is rejoining and the command waits for it; it is written once the room has answered the rejoin,
//   or its giver is told when the live closes or the rejoin is given up first;
// - Refused: it was not written and is not kept (no room, a room that cannot take it now, or a command that is not
//   kept while the room rejoins). The caller keeps its state; while the room rejoins the console says so.
enum class RoomSend { Refused, Written, Kept };
