// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room commands the panels of a live window ask for, and the room state they read. The window's room hub answers
// them; the window hands it to each panel it makes. A panel made without a live window has none() and sends nothing.
// Every command says what became of it (RoomSend).

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"
#include "signalling/hub/RoomSend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class VLMRoomRequests {
public:
    virtual ~VLMRoomRequests();

    // A room that sends nothing and knows nothing.
    static VLMRoomRequests &none();

    // What a refused command shows: the room connection is being retried or the room has not yet answered the
    // rejoin.
    static const QString kRejoiningText;

    // ---- state ---------------------------------------------------------------------------------------------------
    // The room is not joined right now (its connection is being retried, or the room has not answered the join yet):
    // commands are kept or refused as the room's wire table says (RoomWire::WhileRejoining).
    [[nodiscard]] virtual bool isRejoining() const = 0;
    // For a command that starts with a server request before it reaches the room: true, with the refusal shown,
    // when the room is rejoining, so that nothing is started or changed.
    virtual bool refuseWhileRejoining() = 0;
    [[nodiscard]] virtual bool isShareScreen() const = 0;
    [[nodiscard]] virtual RoomLayout currentLayout() const = 0;
    [[nodiscard]] virtual std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &userId) const = 0;

    // ---- the local user on stage ---------------------------------------------------------------------------------
    virtual RoomSend socketSendUpHand() = 0;
    virtual RoomSend socketSendDownHand() = 0;
    virtual RoomSend socketSendUserStopInteractSuccess() = 0;
    virtual RoomSend socketSendPushLiveStatus(bool micInUse, bool cameraInUse) = 0;
    virtual RoomSend socketSendSharedScreen() = 0;
    virtual RoomSend socketSendSharedScreenCancel() = 0;

    // ---- other members on stage ----------------------------------------------------------------------------------
    virtual RoomSend socketSendInviteUser(const QString &userId) = 0;
    virtual RoomSend socketSendCancelInviteUser(const QString &userId) = 0;
    virtual RoomSend socketSendCancelInteractToUserID(const QString &userId) = 0;
    virtual RoomSend socketSendCancelInviteToUserID(const QString &userId) = 0;
    virtual RoomSend socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role) = 0;
    virtual RoomSend socketSendExecuteDisabledMicToUserID(const QString &userId) = 0;
    virtual RoomSend socketSendExecuteEnabledMicToUserID(const QString &userId) = 0;
    virtual RoomSend socketSendExecuteEnabledCameraToUserID(const QString &userId) = 0;
    virtual RoomSend socketSendExecuteDisabledCameraToUserID(const QString &userId) = 0;

    // ---- chat ----------------------------------------------------------------------------------------------------
    virtual RoomSend socketSendMsgWith(const QString &text) = 0;
    virtual RoomSend socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                         const QString &reverse) = 0;

    // ---- slides --------------------------------------------------------------------------------------------------
    virtual void setCurrentSpeakID(const QString &id) = 0;
    virtual RoomSend socketSendPsuhLayout(const QString &layout, const std::optional<QJsonObject> &presentation) = 0;
    virtual RoomSend socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId) = 0;
    virtual RoomSend socketSendPullLastSlidePageWithRoomid(const QString &roomId) = 0;

    // ---- gifts and surveys ---------------------------------------------------------------------------------------
    // `written` runs once the broadcast is written (at once, or after the rejoin), and never when it is let go.
    // `whenLost` is what its giver is told when a kept broadcast is let go (the live closes or the rejoin is given up
    // first): the gift and what it cost.
    virtual RoomSend socketSendGift(const QJsonObject &gift, const QString &whenLost,
                                    std::function<void()> written = {}) = 0;
    virtual RoomSend socketChangeSurveyWith(const QJsonArray &items) = 0;
};
