// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The panels of the live window that room messages act on. They live in higher layers; each implements one of these
// small interfaces and registers itself with the room hub (VLMSocketManage::set...Receiver) when it is made. The hub
// calls a receiver only while one is registered; a receiver unregisters itself when it is destroyed.

#include "core/models/ReplyModels.h"
#include "core/models/TopicMessageModel.h"
#include "signalling/hub/RoomWire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class VLMRoomReceiver {
public:
    VLMRoomReceiver() = default;
    VLMRoomReceiver(const VLMRoomReceiver &) = delete;
    VLMRoomReceiver &operator=(const VLMRoomReceiver &) = delete;
    virtual ~VLMRoomReceiver();
};

// The room's members with their stage states (the online list's model).
class VLMOnlineUserReceiver : public VLMRoomReceiver {
public:
    // Sets the stage state (1 idle, 2 hand raised, 3 on stage, 4 invited) of every entry of the member.
    virtual void updateStatusUserID(const QString &uasid, int status) = 0;
    virtual void addUserWithModel(const VLMOnlineUserModel &member) = 0;
    virtual void addUsersWithArray(const QList<VLMOnlineUserModel> &members) = 0;
    virtual void removeUserWithModel(const VLMOnlineUserModel &member) = 0;
    // The room's members as a re-join reply lists them, in place of every entry held (members may have come and gone
    // while the connection was down).
    virtual void replaceUsersWithArray(const QList<VLMOnlineUserModel> &members) { Q_UNUSED(members); }
    [[nodiscard]] virtual std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &uasid) const = 0;
    // The member presents slides (1) or not (0).
    virtual void setIsSpeakingWithID(const QString &uasid, int isSpeaking) = 0;
    // The member holds the speaker role (1) or not (0).
    virtual void setIsSpeakerWithID(const QString &uasid, int isSpeaker) = 0;
    virtual void updataList() = 0;
    // An administrator of the room is on stage.
    [[nodiscard]] virtual bool adminIsHavemic() const = 0;
};

// The video wall.
class VLMLiveDisplayReceiver : public VLMRoomReceiver {
public:
    virtual void removeVideoViewFromUserID(const QString &uasid) = 0;
    // A member joined the room (older audio/video path only).
    virtual void userJoinSocketRoom(const QString &uasid) = 0;
    virtual void updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &fromId) = 0;
    // The older audio/video stack's room has been entered.
    [[nodiscard]] virtual bool isJoinRoomSuccess() const = 0;
    // Older path: the member is on stage; find or make its camera tile ("<uasid>_camera") and set its marks.
    virtual void showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted) = 0;
};

// The live chat pane. Messages are the server's chat records, decoded by the hub (RoomReceived::chatMessageFrom); it
// decodes those of a long frame while reading it, off the main thread (decoding a text of megabytes takes tens of
// milliseconds).
class VLMChatReceiver : public VLMRoomReceiver {
public:
    // A message written in the room.
    virtual void addMessage(const TopicMessageModel &message) = 0;
    // A page of the room's history, oldest first.
    virtual void addMessages(const QList<TopicMessageModel> &messages) = 0;
};

// The slide show.
class VLMSlideShowReceiver : public VLMRoomReceiver {
public:
    virtual void updataViewWithCurrentSocketData(const QJsonObject &mediaSyncData) = 0;
    virtual void updataViewWithLastSockerData(const QJsonObject &mediaSyncData) = 0;
    // The room answered the pull without a page: nothing has been presented in it yet.
    virtual void roomHasNoSlidePage() { }
};

// The slide list.
class VLMSlideListReceiver : public VLMRoomReceiver {
public:
    virtual void updataActionBtnStatus() = 0;
};

// The side menu.
class VLMMenuReceiver : public VLMRoomReceiver {
public:
    virtual void updateMenu() = 0;
};

// The stage handshake: invitations and the peer commands of the stage and of remote devices.
class VLMStageReceiver : public VLMRoomReceiver {
public:
    // The server confirmed an invitation this client sent: check the channel limit and invite.
    virtual void inviteUpToVideoWithUserID(const QString &uasid) = 0;
    // A peer command whose sender the hub has checked: an invitation to the stage, its answers and its withdrawal, the
    // end of the stage time, a member's microphone or camera switched (RoomMessage::InviteInteract, CancelInteract,
    // AgreeInvite, RejectInvite, CancelInvite, DisableMic, EnableMic, EnableCamera, DisableCamera).
    virtual void peerCommandWith(RoomMessage command, const QString &fromId, const QString &msg) = 0;
};
