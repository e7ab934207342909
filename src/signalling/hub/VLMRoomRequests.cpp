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
    bool socketSendUpHand() override { return false; }
    bool socketSendDownHand() override { return false; }
    bool socketSendUserStopInteractSuccess() override { return false; }
    bool socketSendPushLiveStatus(bool, bool) override { return false; }
    bool socketSendSharedScreen() override { return false; }
    bool socketSendSharedScreenCancel() override { return false; }
    bool socketSendInviteUser(const QString &) override { return false; }
    bool socketSendCancelInviteUser(const QString &) override { return false; }
    bool socketSendCancelInteractToUserID(const QString &) override { return false; }
    bool socketSendCancelInviteToUserID(const QString &) override { return false; }
    bool socketSendExecuteEnabledChangeSpeakerToUserID(const QString &, const QString &) override { return false; }
    bool socketSendExecuteDisabledMicToUserID(const QString &) override { return false; }
    bool socketSendExecuteEnabledMicToUserID(const QString &) override { return false; }
    bool socketSendExecuteEnabledCameraToUserID(const QString &) override { return false; }
    bool socketSendExecuteDisabledCameraToUserID(const QString &) override { return false; }
    bool socketSendMsgWith(const QString &) override { return false; }
    bool socketGetChatMsgWithFirst_detail_id(const QString &, const QString &, const QString &) override
    {
        return false;
    }
    void setCurrentSpeakID(const QString &) override { }
    bool socketSendPsuhLayout(const QString &, const std::optional<QJsonObject> &) override { return false; }
    bool socketSendPushMediaSyncWithRaw(const QJsonObject &, const QString &) override { return false; }
    bool socketSendPullLastSlidePageWithRoomid(const QString &) override { return false; }
    bool socketSendGift(const QJsonObject &, std::function<void()>) override { return false; }
    bool socketChangeSurveyWith(const QJsonArray &) override { return false; }
};

} // namespace

const QString VLMRoomRequests::kRejoiningText = QStringLiteral("房间正在重连，请稍后再试");
const QString VLMRoomRequests::kGiftNotDeliveredText = QStringLiteral("礼物已赠送，但未能送到直播间");

VLMRoomRequests::~VLMRoomRequests() = default;

VLMRoomRequests &VLMRoomRequests::none()
{
    static NoRoom room; // holds no state
    return room;
}
