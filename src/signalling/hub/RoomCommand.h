// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Every command this client writes to its room: the room actions and the peer commands (carried by
// "send_to_room_member" and "send_to_all_room_member"). The hub's senders name the command they write by its value;
// the hub gives each value its wire name (VLMSocketManage::wireOf) and its rule for while the room rejoins
// (VLMSocketManage::whileRejoining), both a switch over every value with no default. A command added here therefore
// does not build (-Werror=switch) until it has both.

enum class RoomCommand {
    // the room session: the join and the hub's own requests
    JoinRoom,
    PullLayoutSync,
    HoldMicMembers,
    PullHistoryMessage,
    GrabMicMembers,
    InviteMicMembers,
    HoldMicRecovery,
    // the stage and the local user's devices
    GrabMic,
    GrabMicCancel,
    InviteMic,
    InviteMicCancel,
    HoldMic,
    HoldMicSuspend,
    HoldMicCancel,
    PushSpeakerSync,
    PushShareSync,
    PushShareCancel,
    PushLiveStatus,
    // chat, slides and the live quiz
    PushMessageText,
    PushLayoutSync,
    PushMediaSync,
    PullMediaSync,
    PullLiveSurveyStatistics,
    // peer commands
    InviteInteract,
    CancelInteract,
    AgreeInvite,
    RejectInvite,
    CancelInvite,
    DisableMic,
    EnableMic,
    EnableCamera,
    DisableCamera,
    SurveyChange,
    Gift,
};
