// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMRoomRequests.h"

namespace {

class NoRoom final : public VLMRoomRequests {
public:
    [[nodiscard]] bool isRejoining() const override { return false; }
    bool refuseWhileRejoining() override { return false; }
    [[nodiscard]] bool isShareScreen() const override { return false; }
    [[nodiscard]] RoomLayout currentLayout() const override { return RoomLayout::Wall; }
    [[nodiscard]] std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &) const override
    {
        return std::nullopt;
    }
    RoomSend socketSendUpHand() override { return RoomSend::Refused; }
    RoomSend socketSendDownHand() override { return RoomSend::Refused; }
    RoomSend socketSendUserStopInteractSuccess() override { return RoomSend::Refused; }
    RoomSend socketSendPushLiveStatus(bool, bool) override { return RoomSend::Refused; }
    RoomSend socketSendSharedScreen() override { return RoomSend::Refused; }
    RoomSend socketSendSharedScreenCancel() override { return RoomSend::Refused; }
    RoomSend socketSendInviteUser(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendCancelInviteUser(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendCancelInteractToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendCancelInviteToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendExecuteEnabledChangeSpeakerToUserID(const QString &, const QString &) override
    {
        return RoomSend::Refused;
    }
    RoomSend socketSendExecuteDisabledMicToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendExecuteEnabledMicToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendExecuteEnabledCameraToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendExecuteDisabledCameraToUserID(const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendMsgWith(const QString &) override { return RoomSend::Refused; }
    RoomSend socketGetChatMsgWithFirst_detail_id(const QString &, const QString &, const QString &) override
    {
        return RoomSend::Refused;
    }
    void setCurrentSpeakID(const QString &) override { }
    RoomSend socketSendPsuhLayout(const QString &, const std::optional<QJsonObject> &) override
    {
        return RoomSend::Refused;
    }
    RoomSend socketSendPushMediaSyncWithRaw(const QJsonObject &, const QString &) override { return RoomSend::Refused; }
    RoomSend socketSendPullLastSlidePageWithRoomid(const QString &) override { return RoomSend::Refused; }

    RoomSend socketSendGift(const QJsonObject &, const QString &, std::function<void()>) override
    {
        return RoomSend::Refused;
    }
    RoomSend socketChangeSurveyWith(const QJsonArray &) override { return RoomSend::Refused; }
};

} // namespace

const QString VLMRoomRequests::kRejoiningText = QStringLiteral("房间正在重连，请稍后再试");

VLMRoomRequests::~VLMRoomRequests() = default;

VLMRoomRequests &VLMRoomRequests::none()
{
    static NoRoom room; // holds no state
    return room;
}
