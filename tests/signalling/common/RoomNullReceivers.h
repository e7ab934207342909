// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Panels and a presenter that take every call of the room hub and do nothing, so that every dispatch path runs
// (fuzzing, benchmarks).

#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManage.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

namespace roomtest {

// Gives the hub a complete set of listeners without side effects: one NullPanels object fills the
// delegate role and the seven panel roles, and attach() registers it for all of them. Calls from
// the hub end in empty bodies, and the three getters give fixed answers, so nothing a frame
// carries is kept between calls. AnsweringPresenter completes the set by answering sheets and
// alerts on the spot, so a run never waits for a user.
class NullPanels : public VLMSocketManageDelegate,
                   public VLMOnlineUserReceiver,
                   public VLMLiveDisplayReceiver,
                   public VLMChatReceiver,
                   public VLMSlideShowReceiver,
                   public VLMSlideListReceiver,
                   public VLMMenuReceiver,
                   public VLMStageReceiver {
public:
    void updateStatusUserID(const QString &, int) override { }
    void addUserWithModel(const VLMOnlineUserModel &) override { }
    void addUsersWithArray(const QList<VLMOnlineUserModel> &) override { }
    void removeUserWithModel(const VLMOnlineUserModel &) override { }
    // Reports every member as unknown, even one that addUserWithModel() was given just before,
    // because nothing is stored.
    std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &) const override { return std::nullopt; }
    void setIsSpeakingWithID(const QString &, int) override { }
    void setIsSpeakerWithID(const QString &, int) override { }
    void updataList() override { }
    // An administrator on stage adds a step to a re-join (the connection test sees
    // hold_mic_recovery only then), so true makes the longer path run.
    bool adminIsHavemic() const override { return true; }
    void removeVideoViewFromUserID(const QString &) override { }
    void userJoinSocketRoom(const QString &) override { }
    void updataUserDeviceInfoWith(const QJsonObject &, const QString &) override { }
    bool isJoinRoomSuccess() const override { return true; }
    void showStageTileWithUserID(const QString &, bool, bool) override { }
    void addMessage(const TopicMessageModel &) override { }
    void addMessages(const QList<TopicMessageModel> &) override { }
    void updataViewWithCurrentSocketData(const QJsonObject &) override { }
    void updataViewWithLastSockerData(const QJsonObject &) override { }
    void updataActionBtnStatus() override { }
    void updateMenu() override { }
    void inviteUpToVideoWithUserID(const QString &) override { }
    void peerCommandWith(RoomMessage, const QString &, const QString &) override { }

    // Registers every part with the hub.
    void attach(VLMSocketManage *hub)
    {
        // The same object is passed eight times, each time as a different base class. It has to
        // stay alive as long as the hub can still dispatch to it.
        hub->setDelegate(this);
        hub->setOnlineUserReceiver(this);
        hub->setLiveDisplayReceiver(this);
        hub->setChatReceiver(this);
        hub->setSlideShowReceiver(this);
        hub->setSlideListReceiver(this);
        hub->setMenuReceiver(this);
        hub->setStageReceiver(this);
    }
};

// Answers every alert at once.
class AnsweringPresenter : public VLMRoomAlertPresenter {
public:
    // Runs the confirmation before returning, so whatever it triggers is nested inside the hub
    // call that asked for the sheet.
    void showLostConnectionSheet(const QString &, std::function<void()> onConfirm) override { onConfirm(); }
    void showAlert(const QString &, std::function<void()> onClosed) override
    {
        // An alert may come without a close action, and calling an empty std::function would throw
        // std::bad_function_call.
        if (onClosed)
            onClosed();
    }
    void showNotice(const QString &) override { }
};

} // namespace roomtest
