// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What each kind of room message the hub receives says, decoded from its JSON into a small value that its handler in
// RoomIncoming takes. Decoding takes the frame as it comes: a field of the wrong type reads as absent, ids follow
// MemberId (an id that names nobody reads as empty), codes and commands are exact integers. Who sent a message and
// whether the sender may send it is for the handler to judge.

#include "core/models/ReplyModels.h"
#include "core/models/TopicMessageModel.h"
#include "signalling/hub/RoomWire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace RoomReceived {

// The one decoder of a chat record (a chat message, or an entry of a history page).
[[nodiscard]] TopicMessageModel chatMessageFrom(const QJsonValue &value);

// What every message has: the whole message, its "data" (empty when it is no object) and its sender.
struct Frame {
    explicit Frame(const QJsonObject &whole);
    QJsonObject message;
    QJsonObject data;
    QString from; // "from_id"
    // "code": an exact integer within int, or 0 (no code) for anything else.
    [[nodiscard]] int code() const;
    // The wire's message, when the room sent one this client reads (by its action, and its `cmd` in a carrier).
    [[nodiscard]] std::optional<RoomMessage> kind() const;
};

// A refusal (any code but 200) of what this client asked for.
struct Refusal {
    int code = 0;
    std::optional<RoomMessage> about; // the room action it answers, when the wire has it
    QString text; // the server's text, trimmed and cut to a readable length; may be empty
    static Refusal read(const Frame &frame);
};

// join_room: this socket's join answered (its own entry), the members present, another member joining.
struct Join {
    std::optional<QJsonObject> ownEntry; // "room_member_info": this socket's join is answered
    std::optional<VLMOnlineUserModel> own; // the own entry, when its id names somebody
    bool ownIdValid = false; // the own entry's id names somebody
    bool listed = false; // "room_member_list" has entries (valid or not)
    QList<VLMOnlineUserModel> members; // its entries that name somebody
    std::optional<QJsonObject> joinedEntry; // "room_member_join": another member joined
    std::optional<VLMOnlineUserModel> joined; // it, when its id names somebody
    QJsonObject message; // the whole message, for the delegate
    static Join read(const Frame &frame);
};

// room_member_offline: a member left; none when the entry names nobody.
struct MemberLeft {
    QJsonObject entry;
    VLMOnlineUserModel member;
    static std::optional<MemberLeft> read(const Frame &frame);
};

// grab_mic / grab_mic_cancel: a hand raised or lowered.
struct Hand {
    QString confirmed; // "grab_mic_success" / "grab_mic_cancel_success"
    QString member; // "grab_mic_member" / "grab_mic_cancel_member"
    static Hand read(RoomMessage kind, const Frame &frame);
};

// grab_mic_members, invite_mic_members, hold_mic_members: the members in one stage state, listed under the action's
// own name (entries that name nobody left out).
struct MemberList {
    QStringList ids;
    static MemberList read(RoomMessage kind, const Frame &frame);
};

// invite_mic, invite_mic_cancel, hold_mic_suspend, hold_mic_cancel: the member whose stage state changed.
struct StageChange {
    QString member;
    QString from;
    static StageChange read(RoomMessage kind, const Frame &frame);
};

// hold_mic: a member on stage, and the member granted the stage.
struct OnStage {
    QString member; // "hold_mic_success"
    QString granted; // "hold_mic_granted"
    static OnStage read(const Frame &frame);
};

// The presentation a layout names: its deck and its presenter.
struct Presentation {
    QString folderId;
    QString speakId;
    static Presentation read(const QJsonObject &object);
};

// push_layout_sync / pull_layout_sync: what the room shows (a wall, slides, a quiz record).
struct LayoutSync {
    bool pushed = false;
    QString from;
    bool described = false; // "layout_sync_data" is an object
    QString layout;
    std::optional<Presentation> presentation; // its "ppt_folder_speak"
    // "layout_sync_success": the server's confirmation, which takes precedence over what was pushed.
    struct Confirmed {
        QString layout;
        Presentation presentation;
    };
    std::optional<Confirmed> confirmed;
    QJsonObject data; // the message's data, for the quiz windows
    static LayoutSync read(RoomMessage kind, const Frame &frame);
};

// push_media_sync: the presenter's page; none unless it names a page file.
struct PushedPage {
    QString from;
    std::optional<QJsonObject> page;
    static PushedPage read(const Frame &frame);
};

// pull_media_sync: the room's current page; none when nothing has been presented.
struct PulledPage {
    std::optional<QJsonObject> page;
    static PulledPage read(const Frame &frame);
};

// push_speaker_sync: a member made a speaker ("liveguest") or no longer one ("guest").
struct SpeakerChange {
    QString from;
    QString target;
    QString role;
    static SpeakerChange read(const Frame &frame);
};

// push_message_text: a chat message. A long frame's model is made while the frame is read, off the main thread
// (`prepared`, see prepare()).
struct Chat {
    std::optional<TopicMessageModel> message;
    static Chat read(const Frame &frame, const QVariant &prepared);
};

// pull_history_message: a page of the chat's history.
struct ChatPage {
    std::optional<QList<TopicMessageModel>> messages;
    static ChatPage read(const Frame &frame, const QVariant &prepared);
};

// push_live_status: a member's microphone and camera.
struct LiveStatus {
    QString from;
    std::optional<QJsonObject> device;
    static LiveStatus read(const Frame &frame);
};

// pull_live_survey_statistics: a question's statistics (the whole message, for the quiz window).
struct SurveyStatistics {
    QJsonObject message;
    static SurveyStatistics read(const Frame &frame);
};

// A peer command of the stage or of a member's devices, and its text ("msg").
struct PeerCommand {
    RoomMessage command;
    QString from;
    QString msg;
    static PeerCommand read(RoomMessage kind, const Frame &frame);
};

// The surveys shown to the room.
struct SurveyChange {
    QString from;
    QJsonArray items;
    static SurveyChange read(const Frame &frame);
};

// A gift given in the room.
struct Gift {
    QString from;
    std::optional<QJsonObject> gift;
    static Gift read(const Frame &frame);
};

// What the frame reader makes on its thread from a long frame: the chat models of a chat message or history page.
[[nodiscard]] QVariant prepare(const QJsonValue &frame);

} // namespace RoomReceived
