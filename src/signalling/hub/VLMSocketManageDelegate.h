// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one receiver of the room hub's callbacks (the console, or the quiz window in its own window). Every operation
// is optional: the defaults do nothing. A delegate unregisters itself from the hub when it is destroyed.

#include "core/models/RoomLayout.h"

#include <QJsonArray>
#include <QJsonObject>

class VLMSocketManageDelegate {
public:
    VLMSocketManageDelegate() = default;
    VLMSocketManageDelegate(const VLMSocketManageDelegate &) = delete;
    VLMSocketManageDelegate &operator=(const VLMSocketManageDelegate &) = delete;
    virtual ~VLMSocketManageDelegate();

    // The room socket opened (first opening and every reopening): join the room.
    virtual void socketConnectSuccess() { }
    // The first join reply arrived.
    virtual void socketJoinRoomSuccess() { }
    virtual void socketJoinRoomSuccessWithData(const QJsonObject &message) { Q_UNUSED(message); }
    // A layout sync switched what the room shows.
    virtual void layoutDidChange(RoomLayout layout) { Q_UNUSED(layout); }
    // Every layout sync, with the message's data.
    virtual void liveAnswerLayoutDidChangeWith(const QJsonObject &data) { Q_UNUSED(data); }
    virtual void VLMSocketShowGift(const QJsonObject &gift) { Q_UNUSED(gift); }
    // The live must be left (server refusal, lost connection).
    virtual void VLMSocketExitLive() { }
    virtual void socketSurveyChangeWith(const QJsonArray &items) { Q_UNUSED(items); }
    virtual void pullLiveSurveyStatisSuccess(const QJsonObject &message) { Q_UNUSED(message); }
    virtual void userJoinRoomWithData(const QJsonObject &member) { Q_UNUSED(member); }
    virtual void userOffLineWithData(const QJsonObject &member) { Q_UNUSED(member); }
};
