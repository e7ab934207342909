// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room commands the panels of a live window ask for, and the room state they read. The window's room hub answers
// them; the window hands it to each panel it makes. A panel made without a live window has none() and sends nothing.
// Every command returns false when it was not written.

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"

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
    // What the giver of a paid gift is told when its room broadcast cannot be written.
    static const QString kGiftNotDeliveredText;

    // ---- state ---------------------------------------------------------------------------------------------------
    // The room is not joined right now (its connection is being retried, or the room has not answered the join yet):
    // commands are kept or refused as VLMSocketManage::whileRejoining() says.
    [[nodiscard]] virtual bool isRejoining() const = 0;
    // For a command that starts with a server request before it reaches the room: true, with the refusal shown,
    // when the room is rejoining, so that nothing is started or changed.
    virtual bool refuseWhileRejoining() = 0;
    [[nodiscard]] virtual bool isShareScreen() const = 0;
    [[nodiscard]] virtual RoomLayout currentLayout() const = 0;
    [[nodiscard]] virtual std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &userId) const = 0;

    // ---- the local user on stage ---------------------------------------------------------------------------------
    virtual bool socketSendUpHand() = 0;
    virtual bool socketSendDownHand() = 0;
    virtual bool socketSendUserStopInteractSuccess() = 0;
    virtual bool socketSendPushLiveStatus(bool micInUse, bool cameraInUse) = 0;
    virtual bool socketSendSharedScreen() = 0;
    virtual bool socketSendSharedScreenCancel() = 0;

    // ---- other members on stage ----------------------------------------------------------------------------------
    virtual bool socketSendInviteUser(const QString &userId) = 0;
    virtual bool socketSendCancelInviteUser(const QString &userId) = 0;
    virtual bool socketSendCancelInteractToUserID(const QString &userId) = 0;
    virtual bool socketSendCancelInviteToUserID(const QString &userId) = 0;
    virtual bool socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role) = 0;
    virtual bool socketSendExecuteDisabledMicToUserID(const QString &userId) = 0;
    virtual bool socketSendExecuteEnabledMicToUserID(const QString &userId) = 0;
    virtual bool socketSendExecuteEnabledCameraToUserID(const QString &userId) = 0;
    virtual bool socketSendExecuteDisabledCameraToUserID(const QString &userId) = 0;

    // ---- chat ----------------------------------------------------------------------------------------------------
    virtual bool socketSendMsgWith(const QString &text) = 0;
    virtual bool socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                     const QString &reverse) = 0;

    // ---- slides --------------------------------------------------------------------------------------------------
    virtual void setCurrentSpeakID(const QString &id) = 0;
    virtual bool socketSendPsuhLayout(const QString &layout, const std::optional<QJsonObject> &presentation) = 0;
    virtual bool socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId) = 0;
    virtual bool socketSendPullLastSlidePageWithRoomid(const QString &roomId) = 0;

    // ---- gifts and surveys ---------------------------------------------------------------------------------------
    // True when the broadcast was written or is kept for the rejoin; `written` runs once it is written (at once, or
    // after the rejoin), and never when it is let go.
    virtual bool socketSendGift(const QJsonObject &gift, std::function<void()> written = {}) = 0;
    virtual bool socketChangeSurveyWith(const QJsonArray &items) = 0;
};
