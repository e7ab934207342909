// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The outgoing half of the room hub: every message this client writes to its room. Each sender makes its message's
// envelope ({"action", "type": "room", "room_id", "params"}, the action and any peer command's `cmd` read from the
// room's wire table, RoomWire) and hands it to one common path, which writes it, keeps it for the rejoin or refuses it
// by the message's rule while the room rejoins, and says which (RoomSend). Kept commands are written in order once the
// room has answered the rejoin, or their givers are told when they are let go.
//
// The hub (VLMSocketManage) is this half, with its transport, its incoming half and its alerts. Main thread only.

#include "signalling/hub/RoomSend.h"
#include "signalling/hub/RoomWire.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class LiveContext;
class UserSession;
class VLMSocketConnection;

class RoomOutgoing : public VLMRoomRequests {
public:
    // Commands kept while the room rejoins; a command beyond them is refused.
    static constexpr qsizetype kMaxKept = 32;

    // The messages of the live in `live` (its detail, its room), written for the user of `session`; both outlive it.
    RoomOutgoing(LiveContext &live, UserSession &session);
    ~RoomOutgoing() override;

    // ---- senders: room actions -----------------------------------------------------------------------------------
    // Every sender says what became of its message: Refused without a transport or an open socket, and while the room
    // rejoins as the message's rule says (RoomWire::WhileRejoining).
    RoomSend joinRoomWithID(const QString &roomId);
    RoomSend socketSendPullLayout();
    RoomSend socketSendInteractList();
    RoomSend socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                 const QString &reverse) override;
    RoomSend socketSendUpHandList();
    RoomSend socketSendInviteingList();
    RoomSend afterReconnectRequest();
    RoomSend socketSendUpHand() override;
    RoomSend socketSendDownHand() override;
    RoomSend socketSendInviteUser(const QString &userId) override;
    RoomSend socketSendCancelInviteUser(const QString &userId) override;
    RoomSend socketSendUpInteract(const QString &userId);
    RoomSend socketSendDownInteract(const QString &userId);
    RoomSend socketSendUserStopInteractSuccess() override;
    RoomSend socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role) override;
    RoomSend socketSendSharedScreen() override;
    RoomSend socketSendSharedScreenCancel() override;
    // The local user's microphone and camera are in use; sent in the room of the open live.
    RoomSend socketSendPushLiveStatus(bool micInUse, bool cameraInUse) override;
    RoomSend socketSendMsgWith(const QString &text) override;
    RoomSend socketSendPsuhLayout(const QString &layout,
                                  const std::optional<QJsonObject> &presentation = std::nullopt) override;
    RoomSend socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId) override;
    RoomSend socketSendPullLastSlidePageWithRoomid(const QString &roomId) override;
    // A caller-built envelope for the message; its "action" is the message's. Refused for a message this client
    // does not write.
    RoomSend socketSendCustomData(RoomMessage message, const QJsonObject &envelope);

    // ---- senders: peer commands ----------------------------------------------------------------------------------
    RoomSend socketSendInviteInteractToUserID(const QString &userId);
    RoomSend socketSendCancelInteractToUserID(const QString &userId) override;
    RoomSend socketSendAgreeInviteToUserID(const QString &userId);
    RoomSend socketSendRejectInviteToUserID(const QString &userId);
    RoomSend socketSendCancelInviteToUserID(const QString &userId) override;
    RoomSend socketSendExecuteDisabledMicToUserID(const QString &userId) override;
    RoomSend socketSendExecuteEnabledMicToUserID(const QString &userId) override;
    RoomSend socketSendExecuteEnabledCameraToUserID(const QString &userId) override;
    RoomSend socketSendExecuteDisabledCameraToUserID(const QString &userId) override;
    RoomSend socketChangeSurveyWith(const QJsonArray &items) override;
    RoomSend socketSendGift(const QJsonObject &gift, const QString &whenLost,
                            std::function<void()> written = {}) override;

    // ---- state ---------------------------------------------------------------------------------------------------
    // Read from the transport's state only: rejoining while an attempt runs or is due and the room has not answered
    // its join (the first join included), or while the socket closes.
    [[nodiscard]] bool isRejoining() const override;
    bool refuseWhileRejoining() override;
    [[nodiscard]] QString roomID() const { return m_roomID; }
    void setRoomID(const QString &roomId) { m_roomID = roomId; }
    [[nodiscard]] bool isShareScreen() const override { return m_isShareScreen; }
    void setIsShareScreen(bool on) { m_isShareScreen = on; }

    // ---- kept commands -------------------------------------------------------------------------------------------
    // Commands waiting for the rejoin, oldest first (their actions).
    [[nodiscard]] QStringList keptActions() const;
    // Writes the kept commands, in order, into a room that has answered the join on this socket.
    void writeKept();
    // Lets the kept commands go (they will not be written): what their givers are to be told, one line each.
    [[nodiscard]] QString dropKept(const char *why);

    // ---- invitations ---------------------------------------------------------------------------------------------
    // An answer to a stage invitation counts only from a member this client invited, and only once: true (and the
    // invitation ends) when the member has one open.
    bool takeInvitationAnswer(const QString &memberId);
    void forgetInvitations() { m_pendingInvites.clear(); }

protected:
    // What the outgoing half asks of the hub it is part of.
    // The transport of the open session; none between sessions.
    [[nodiscard]] virtual VLMSocketConnection *connection() const = 0;
    // A command was refused because the room rejoins: the console says so.
    virtual void commandWasRefused(const QString &action) = 0;
    // A gift's broadcast was written: its giver sees the gift.
    virtual void giftWasWritten(const QJsonObject &gift) = 0;

private:
    struct Kept {
        RoomMessage message;
        QString text; // the envelope as written
        std::function<void()> written; // runs once it is written
        QString whenDropped; // what its giver is told when it is let go (none: the row's text)
    };
    // The common path: writes the envelope now, keeps it or refuses it by the rule; `written` runs once it is
    // written.
    RoomSend sendOrKeep(RoomMessage message, QJsonObject envelope, std::function<void()> written = {},
                        const QString &whenDropped = QString());
    bool writeText(RoomMessage message, const QString &text);
    RoomSend sendEnvelope(RoomWire::Outgoing message, const std::optional<QJsonValue> &params, const QString &roomId);
    RoomSend sendAction(RoomWire::Outgoing message, const std::optional<QJsonValue> &params = std::nullopt);
    RoomSend sendPeerCommand(const QString &userId, RoomWire::Outgoing command, const QString &msgFormat);

    LiveContext &m_live;
    UserSession &m_session;
    QString m_roomID;
    bool m_isShareScreen = false;
    // Commands given while the room was rejoining, written once it has answered the rejoin; dropped with the
    // session.
    QList<Kept> m_kept;
    // Members this client invited to the stage whose answer is still open.
    QSet<qint64> m_pendingInvites;
};
