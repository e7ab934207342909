// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room's wire: every message this client writes to its room or reads from it, one row each in one table (kRows).
// A row gives the message's action, its peer command code (`cmd`) when it is one (a peer command travels in the
// action "send_to_room_member" or "send_to_all_room_member"), the ways it travels, and, for a message this client
// writes, what becomes of it while the room rejoins and what its giver is told when it is let go. Every wire name and
// code the hub writes or looks up is read from here.
//
// A new message is its value in RoomMessage and its row below (the build checks that every value has its row, at its
// place), its sender in RoomOutgoing (which the build refuses for a message the table says this client does not
// write), and, when it is received, its typed value in RoomReceived.h and its handler in RoomIncoming, whose dispatch
// is a switch over every value: a message without its case does not build.

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class RoomMessage : unsigned char {
    // the room session: the join, members leaving and the hub's own requests
    JoinRoom,
    MemberOffline,
    PullLayoutSync,
    HoldMicMembers,
    PullHistoryMessage,
    GrabMicMembers,
    InviteMicMembers,
    HoldMicRecovery,
    // the stage and the members' devices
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
    StageTimeEnded,
    DisableMic,
    EnableMic,
    EnableCamera,
    DisableCamera,
    SurveyChange,
    Gift,
    Count, // not a message: how many there are
};

namespace RoomWire {

// The ways a message travels.
enum Way : unsigned char {
    Sent = 1, // this client writes it
    Received = 2, // the room hands it to this client
    Both = Sent | Received,
};

// What becomes of a message this client writes while the room rejoins: while the room connection is retried, or the
// socket has reopened but the room has not answered the rejoin yet, or the socket is closing (it has read or sent a
// close frame, or takes nothing more, while the messages read before its end are handled), a command cannot reach the
// room. None is written then and none is reported as done (RoomSend); each is either kept and written once the room
// has answered the rejoin (in the order given), or refused at once, and the console says that the room is rejoining
// (VLMRoomRequests::kRejoiningText):
// - Kept: what states a fact of this client that stays true after the rejoin. A gift's room broadcast (the gift is
//   already paid to the server; the giver sees its own animation, and the gift panel its success, once the broadcast
//   is written), the local user leaving the stage (the media are already stopped, and the room would otherwise show
//   the member on stage), the start and the end of the local screen share, and the local microphone and camera state
//   (only the newest). A declined stage invitation too: the member has gone back to idle at once, and the inviter
//   would otherwise keep showing the member invited. Unlike an acceptance, which puts the member on a stage that may
//   have changed during the drop (the stage controller asks the member again once the room is rejoined, if the room
//   still shows the invitation), a decline asks nothing of the room, and an inviter whose invitation has ended
//   meanwhile (cancelled, or forgotten by a rejoin of its own) drops the late answer.
// - Refused: commands that act on the room's state as the user saw it before the drop, which may have changed
//   meanwhile, and that the user can simply give again: raising or lowering the hand, invitations and all stage,
//   microphone, camera and speaker commands to other members, a survey's visibility, starting or ending a
//   presentation (and the live-quiz layouts and statistics), chat messages. The caller keeps its state.
// - Lost: the presenter's page turns and strokes and the hub's own requests. The rejoin asks again for the room's
//   layout, stage and current slide page, which brings every panel back in step.
// Beyond RoomOutgoing::kMaxKept a command is refused. When the live closes or the rejoin is given up first, the kept
// commands are let go and their givers told what did not happen (the row's text, or the sender's: a gift names itself
// and its price): in the lost-connection sheet or the alert that ends the live, otherwise in an alert that outlives
// the live's window. Leaving the stage, the screen share and the device state need no word: leaving the live ends them
// anyway.
enum class WhileRejoining : unsigned char {
    Write, // written whenever the socket is open (the join itself)
    Keep, // kept and written in order once the room has answered the rejoin
    KeepLatest, // kept like Keep, but only the newest of its message
    Refuse, // not written; the console shows that the room rejoins and the caller keeps its state
    Lose, // not written and not shown (sync that the rejoin brings back in step, the hub's own requests); also the
          // rule of a message this client does not write
};

// The actions that carry peer commands: to the members named, and to every member of the room.
inline constexpr char kToMember[] = "send_to_room_member";
inline constexpr char kToAll[] = "send_to_all_room_member";

struct Row {
    RoomMessage message;
    std::string_view action; // for a peer command, the action that carries it (kToMember or kToAll)
    int cmd; // a peer command's code; 0 for a room action
    Way way;
    WhileRejoining whileRejoining;
    // For a kept message: what its giver is told when it is let go (UTF-8); empty when leaving the live does what it
    // said anyway, or when its sender gives the text.
    std::string_view whenDropped;
};

inline constexpr std::size_t kMessages = static_cast<std::size_t>(RoomMessage::Count);

// clang-format off
inline constexpr std::array<Row, kMessages> kRows = [] {
    using enum RoomMessage;
    using enum WhileRejoining;
    return std::array<Row, kMessages>{{
        // message                  action                         cmd   way       while rejoining   when dropped
        {JoinRoom,                  "join_room",                   0,    Both,     Write,            ""},
        {MemberOffline,             "room_member_offline",         0,    Received, Lose,             ""},
        {PullLayoutSync,            "pull_layout_sync",            0,    Both,     Lose,             ""},
        {HoldMicMembers,            "hold_mic_members",            0,    Both,     Lose,             ""},
        {PullHistoryMessage,        "pull_history_message",        0,    Both,     Lose,             ""},
        {GrabMicMembers,            "grab_mic_members",            0,    Both,     Lose,             ""},
        {InviteMicMembers,          "invite_mic_members",          0,    Both,     Lose,             ""},
        {HoldMicRecovery,           "hold_mic_recovery",           0,    Sent,     Lose,             ""},
        {GrabMic,                   "grab_mic",                    0,    Both,     Refuse,           ""},
        {GrabMicCancel,             "grab_mic_cancel",             0,    Both,     Refuse,           ""},
        {InviteMic,                 "invite_mic",                  0,    Both,     Refuse,           ""},
        {InviteMicCancel,           "invite_mic_cancel",           0,    Both,     Refuse,           ""},
        {HoldMic,                   "hold_mic",                    0,    Both,     Refuse,           ""},
        {HoldMicSuspend,            "hold_mic_suspend",            0,    Both,     Refuse,           ""},
        {HoldMicCancel,             "hold_mic_cancel",             0,    Both,     Keep,             ""},
        {PushSpeakerSync,           "push_speaker_sync",           0,    Both,     Refuse,           ""},
        {PushShareSync,             "push_share_sync",             0,    Sent,     Keep,             ""},
        {PushShareCancel,           "push_share_cancel",           0,    Sent,     Keep,             ""},
        {PushLiveStatus,            "push_live_status",            0,    Both,     KeepLatest,       ""},
        {PushMessageText,           "push_message_text",           0,    Both,     Refuse,           ""},
        {PushLayoutSync,            "push_layout_sync",            0,    Both,     Refuse,           ""},
        {PushMediaSync,             "push_media_sync",             0,    Both,     Lose,             ""},
        {PullMediaSync,             "pull_media_sync",             0,    Both,     Lose,             ""},
        {PullLiveSurveyStatistics,  "pull_live_survey_statistics", 0,    Both,     Refuse,           ""},
        {InviteInteract,            kToMember,                     2049, Both,     Refuse,           ""},
        {CancelInteract,            kToMember,                     2050, Both,     Refuse,           ""},
        {AgreeInvite,               kToMember,                     2051, Both,     Refuse,           ""},
        {RejectInvite,              kToMember,                     2052, Both,     Keep,             "拒绝互动邀请的回复未能送出"},
        {CancelInvite,              kToMember,                     2057, Both,     Refuse,           ""},
        {StageTimeEnded,            kToMember,                     2100, Received, Lose,             ""},
        {DisableMic,                kToMember,                     3001, Both,     Refuse,           ""},
        {EnableMic,                 kToMember,                     3003, Both,     Refuse,           ""},
        {EnableCamera,              kToMember,                     3004, Both,     Refuse,           ""},
        {DisableCamera,             kToMember,                     3005, Both,     Refuse,           ""},
        {SurveyChange,              kToAll,                        3006, Both,     Refuse,           ""},
        // its giver is told what the sender says: the gift and what it cost
        {Gift,                      kToAll,                        3009, Both,     Keep,             ""},
    }};
}();
// clang-format on

[[nodiscard]] constexpr const Row &row(RoomMessage message)
{
    return kRows[static_cast<std::size_t>(message)];
}

// ---- what the build checks of the table ---------------------------------------------------------------------------

namespace check {

constexpr bool isCarrier(std::string_view action)
{
    return action == kToMember || action == kToAll;
}

// The place of the first message without its row at that place (a row left out leaves an empty one behind, out of
// its place); kMessages when every message has its row.
constexpr std::size_t firstRowOutOfPlace()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].message) != i || kRows[i].action.empty())
            return i;
    return kMessages;
}

// A peer command has its code and travels in a carrier; a room action has neither.
constexpr bool codesWithTheirCarriers()
{
    for (const Row &r : kRows)
        if (!r.action.empty() && (r.cmd != 0) != isCarrier(r.action))
            return false;
    return true;
}

// No action, and no code in one carrier, names two messages.
constexpr bool namesOnce()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        for (std::size_t j = i + 1; j < kRows.size(); ++j)
            if (!kRows[i].action.empty() && kRows[i].action == kRows[j].action && kRows[i].cmd == kRows[j].cmd)
                return false;
    return true;
}

// Only a message this client writes has a rule other than Lose, and only a kept one a text.
constexpr bool rulesOnlyForWhatIsWritten()
{
    for (const Row &r : kRows) {
        if (r.action.empty())
            continue; // a row left out
        if (!(r.way & Sent) && r.whileRejoining != WhileRejoining::Lose)
            return false;
        const bool kept = r.whileRejoining == WhileRejoining::Keep || r.whileRejoining == WhileRejoining::KeepLatest;
        if (!r.whenDropped.empty() && !kept)
            return false;
    }
    return true;
}

} // namespace check

// (On failure the compiler's note gives the place, in RoomMessage, of the first message without its row.)
static_assert(check::firstRowOutOfPlace() == kMessages, "every RoomMessage has its row in kRows, at its place");
static_assert(check::codesWithTheirCarriers(), "a peer command has its code and a carrier, a room action neither");
static_assert(check::namesOnce(), "each action, and each code in its carrier, names one message");
static_assert(check::rulesOnlyForWhatIsWritten(), "only a written message has a rule, and only a kept one a text");

// ---- reading the table --------------------------------------------------------------------------------------------

// The action a message travels in (its carrier, for a peer command).
[[nodiscard]] inline QLatin1String actionOf(RoomMessage message)
{
    const std::string_view action = row(message).action;
    return QLatin1String(action.data(), static_cast<qsizetype>(action.size()));
}
// A peer command's code; 0 for a room action.
[[nodiscard]] constexpr int cmdOf(RoomMessage message)
{
    return row(message).cmd;
}
[[nodiscard]] constexpr bool isSent(RoomMessage message)
{
    return (row(message).way & Sent) != 0;
}
[[nodiscard]] constexpr bool isReceived(RoomMessage message)
{
    return (row(message).way & Received) != 0;
}
// What the giver of a kept message is told when it is let go; empty for none.
[[nodiscard]] QString whenDropped(RoomMessage message);
// The action carries peer commands: the message is named by its action and its `cmd`.
[[nodiscard]] bool carriesPeerCommands(const QString &action);
// The message of an action (and, in a carrier, a code); none when the wire has no such message. Safe on any thread.
[[nodiscard]] std::optional<RoomMessage> find(const QString &action, int cmd = 0);

// A message this client writes, named in the code: the build refuses one that the table says it does not write.
struct Outgoing {
    RoomMessage message;
    // Not explicit: a sender names its message as a RoomMessage.
    consteval Outgoing(RoomMessage written) : message(written)
    {
        if (!isSent(written))
            notWrittenByThisClient(); // not a constant expression: the build stops here
    }

private:
    static void notWrittenByThisClient();
};

} // namespace RoomWire
