// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftPayments.h"

#include "interaction/gifts/VLMGiftDataEngine.h"
#include "interaction/gifts/VLMGiftRules.h"

#include "core/session/LiveConsole.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"

#include <QPointer>
#include <QWidget>

VLMGiftPayments::VLMGiftPayments(UserSession &session, QObject *parent) : QObject(parent), m_session(session)
{ }

VLMGiftPayments::~VLMGiftPayments() = default;

void VLMGiftPayments::pay(const VLMGiftModel &gift, const QString &liveId, QWidget *console, VLMRoomRequests *room,
                          std::function<void()> paid)
{
    const QPointer<QWidget> shownOn(console);
    // The answer lets its request go; held weakly here, so that the request and its handler hold no cycle.
    auto request = std::make_shared<std::weak_ptr<NQBaseDataEngine>>();
    const std::shared_ptr<NQBaseDataEngine> sent = VLMGiftDataEngine::recordGiftWithLive_id(
        liveId, gift._id, gift.price, this,
        [this, gift, shownOn, room, paid = std::move(paid), request](const QJsonObject &reply,
                                                                     const std::optional<NQAPIError> &error) {
            settled(request->lock());
            HNQProgressHUD::dismiss();
            if (error) {
                // Not paid: nothing changes. A console that has gone needs no word.
                if (shownOn)
                    HNQProgressHUD::showError(NQBaseDataEngine::messageForError(reply, *error), shownOn);
                return;
            }
            std::optional<UserModel> user = m_session.usermodel();
            if (!user)
                return;
            // The gift is paid: the balance goes down whatever else happens. A balance that is not a whole number
            // stays as it is (the server keeps the real one).
            if (const auto left = VLMGiftRules::balanceAfter(user->availablescore, gift.price)) {
                user->availablescore = *left;
                m_session.setUsermodel(user);
            }
            if (paid)
                paid();
            const QString lost = VLMGiftRules::lostGiftText(gift);
            const auto *live = dynamic_cast<const LiveConsole *>(shownOn.data());
            if (!shownOn || (live && live->hasLeft())) {
                // The live has closed: its room and window are gone. The alert is the application's.
                PZSingleton::showAlertWithContent(lost);
                return;
            }
            const QJsonObject record = VLMGiftRules::giftRecordWith(
                *user, gift, [this](const QString &path) { return m_session.getCDNURLWithURL(path); });
            // Success only once the room has the gift; while the room rejoins the broadcast waits for it (and if the
            // live closes first, the room hub tells the giver, with the same text).
            const RoomSend broadcast = room->socketSendGift(record, lost, [shownOn] {
                if (shownOn)
                    HNQProgressHUD::showSuccess(QStringLiteral("赠送成功"), shownOn);
            });
            switch (broadcast) {
            case RoomSend::Written:
                break;
            case RoomSend::Kept:
                HNQProgressHUD::showInfo(QStringLiteral("房间正在重连，礼物将在重连后送出"), shownOn);
                break;
            case RoomSend::Refused:
                HNQProgressHUD::showError(lost, shownOn);
                break;
            }
        });
    *request = sent;
    m_requests.append(sent);
}

void VLMGiftPayments::settled(const std::shared_ptr<NQBaseDataEngine> &request)
{
    if (!request)
        return;
    // Let go once its answer has been handled: the answer's handler is running now.
    QMetaObject::invokeMethod(
        this, [this, request] { m_requests.removeOne(request); }, Qt::QueuedConnection);
}
