// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMSocketManage.h"

#include "core/models/MemberId.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "signalling/hub/RoomFrameReader.h"
#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcRoomHub, "velmora.room.hub")

// Every hub alive, oldest first: receivers and delegates being destroyed leave each of them.
QList<VLMSocketManage *> &liveHubs()
{
    static QList<VLMSocketManage *> hubs;
    return hubs;
}

const QString kRoomType = QStringLiteral("room");

QString ownNickname(const UserSession &session)
{
    const auto &user = session.usermodel();
    return user ? user->nickname : QString();
}

} // namespace

// ---- receivers unregister themselves ------------------------------------------------------------------------------

VLMRoomReceiver::~VLMRoomReceiver()
{
    for (VLMSocketManage *hub : std::as_const(liveHubs()))
        hub->forgetReceiver(this);
}

VLMSocketManageDelegate::~VLMSocketManageDelegate()
{
    for (VLMSocketManage *hub : std::as_const(liveHubs()))
        hub->forgetDelegate(this);
}

// ---- hubs ---------------------------------------------------------------------------------------------------------

VLMSocketManage *VLMSocketManage::getInstance()
{
    const QList<VLMSocketManage *> &hubs = liveHubs();
    for (auto it = hubs.crbegin(); it != hubs.crend(); ++it)
        if ((*it)->m_sessionOpen)
            return *it;
    return nullptr;
}

VLMSocketManage::VLMSocketManage(LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), m_live(live), m_session(session),
      m_frames(new RoomFrameReader([this](const QJsonValue &frame) { dispatchFrame(frame); }, this)),
      m_presenter(std::make_unique<VLMMessageBoxAlertPresenter>())
{
    m_frames->setPrepare(&VLMSocketManage::prepareFrame);
    liveHubs().append(this);
}

VLMSocketManage::~VLMSocketManage()
{
    liveHubs().removeOne(this);
    closeConnection(); // the transport reports nothing more
}

void VLMSocketManage::setAlertPresenter(std::unique_ptr<VLMRoomAlertPresenter> presenter)
{
    m_presenter = presenter ? std::move(presenter) : std::make_unique<VLMMessageBoxAlertPresenter>();
    m_lostSheetShown = false;
    m_exitAlertShown = false;
}

void VLMSocketManage::forgetReceiver(const VLMRoomReceiver *receiver)
{
    auto forget = [receiver](auto *&slot) {
        if (slot && static_cast<const VLMRoomReceiver *>(slot) == receiver)
            slot = nullptr;
    };
    forget(m_online);
    forget(m_display);
    forget(m_chat);
    forget(m_slideShow);
    forget(m_slideList);
    forget(m_menu);
    forget(m_stage);
}

void VLMSocketManage::forgetDelegate(const VLMSocketManageDelegate *delegate)
{
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

// ---- connection ---------------------------------------------------------------------------------------------------

void VLMSocketManage::initSocket()
{
    closeConnection();
    // A new session: it may leave the live once more, and a sheet of an earlier session no longer counts.
    m_exitSent = false;
    m_lostSheetShown = false;
    m_exitAlertShown = false;
    m_pendingInvites.clear();
    m_sessionOpen = true;
    m_connection = new VLMSocketConnection(m_session, this);
    m_connection->setTiming(m_timing);
    m_connection->setDelegate(this);
    m_connection->creatWebSocke();
}

void VLMSocketManage::closeConnection()
{
    m_frames->discard(); // frames of the session that ends
    m_socketIsConnected = false;
    m_joinedOnce = false;
    if (!m_kept.isEmpty())
        qCWarning(lcRoomHub) << "the live closes before the room was rejoined; not sent:" << keptActions();
    m_kept.clear();
    if (!m_connection)
        return;
    VLMSocketConnection *connection = m_connection;
    m_connection = nullptr;
    connection->setDelegate(nullptr);
    connection->disconnect();
    connection->deleteLater(); // it may be reporting to us right now
}

void VLMSocketManage::closeSocket()
{
    m_sessionOpen = false;
    m_delegate = nullptr;
    closeConnection();
}

void VLMSocketManage::socketErrorHandler(const QString &error)
{
    Q_UNUSED(error);
    showLostConnectionSheet();
}

void VLMSocketManage::didConnectToHost(const QString &url, quint16 port)
{
    m_frames->flush(); // the frames that came before this are handled before it
    Q_UNUSED(url);
    Q_UNUSED(port);
    m_socketIsConnected = true;
    if (m_delegate)
        m_delegate->socketConnectSuccess();
}

void VLMSocketManage::didDisconnectWithError(const QString &error)
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection timed out" << error;
    m_socketIsConnected = false;
    socketErrorHandler(error);
}

void VLMSocketManage::didCloseWithCode(qint64 code, const QString &reason, bool wasClean)
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room closed by the server:" << code << reason << "clean:" << wasClean;
    m_socketIsConnected = false;
    socketErrorHandler(reason);
}

void VLMSocketManage::socketDidFailWithError()
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection failed for good";
    m_socketIsConnected = false;
    showLostConnectionSheet();
}

void VLMSocketManage::showLostConnectionSheet()
{
    if (m_lostSheetShown)
        return; // one sheet at a time: it already says the connection is lost
    m_lostSheetShown = true;
    // The sheet may be answered after this hub is gone (its window closed under it).
    m_presenter->showLostConnectionSheet([self = QPointer<VLMSocketManage>(this)] {
        if (!self)
            return;
        self->m_lostSheetShown = false;
        self->exitLiveOnce();
    });
}

void VLMSocketManage::exitLiveOnce()
{
    if (m_exitSent || !m_delegate)
        return;
    m_exitSent = true;
    m_delegate->VLMSocketExitLive();
}

void VLMSocketManage::alertThenExit(const QString &text)
{
    // One such alert at a time: repeated frames that end the live (several "pushed out" in a row) show one.
    if (m_exitAlertShown)
        return;
    m_exitAlertShown = true;
    m_presenter->showAlert(text, [self = QPointer<VLMSocketManage>(this)] {
        if (!self)
            return;
        self->m_exitAlertShown = false;
        self->exitLiveOnce();
    });
}

// ---- commands while the room rejoins -------------------------------------------------------------------------------
//
// While the room connection is retried, or the socket has reopened but the room has not answered the rejoin yet, a
// command cannot reach the room. None is written then and none is reported as done; each is either kept and written
// once the room has answered the rejoin (in the order given), or refused at once, and the console says that the room
// is rejoining (kRejoiningText):
// - Kept: what states a fact of this client that stays true after the rejoin. A gift's room broadcast (the gift is
//   already paid to the server; the giver sees its own animation once the broadcast is written), the local user
//   leaving the stage (the media are already stopped, and the room would otherwise show the member on stage), the
//   start and the end of the local screen share, and the local microphone and camera state (only the newest). A
//   declined stage invitation too: the member has gone back to idle at once, and the inviter would otherwise keep
//   showing the member invited. Unlike an acceptance, which puts the member on a stage that may have changed during
//   the drop, a decline asks nothing of the room, and an inviter whose invitation has ended meanwhile (cancelled, or
//   forgotten by a rejoin of its own) drops the late answer.
// - Refused: commands that act on the room's state as the user saw it before the drop, which may have changed
//   meanwhile, and that the user can simply give again: raising or lowering the hand, invitations and all stage,
//   microphone, camera and speaker commands to other members, a survey's visibility, starting or ending a
//   presentation (and the live-quiz layouts), chat messages. The caller keeps its state.
// - Lost: the presenter's page turns and strokes and the hub's own requests. The rejoin asks again for the room's
//   layout, stage and current slide page, which brings every panel back in step.
// The kept commands go with the session when the live closes; beyond kMaxKept a command is refused.
VLMSocketManage::WhileRejoining VLMSocketManage::whileRejoining(const QString &action, int cmd)
{
    using R = WhileRejoining;
    static const QHash<QString, R> rules{
        {QStringLiteral("join_room"), R::Write},
        {QStringLiteral("hold_mic_cancel"), R::Keep},
        {QStringLiteral("push_share_sync"), R::Keep},
        {QStringLiteral("push_share_cancel"), R::Keep},
        {QStringLiteral("push_live_status"), R::KeepLatest},
        {QStringLiteral("push_media_sync"), R::Lose},
        {QStringLiteral("pull_media_sync"), R::Lose},
        {QStringLiteral("pull_layout_sync"), R::Lose},
        {QStringLiteral("hold_mic_members"), R::Lose},
        {QStringLiteral("grab_mic_members"), R::Lose},
        {QStringLiteral("invite_mic_members"), R::Lose},
        {QStringLiteral("pull_history_message"), R::Lose},
        {QStringLiteral("hold_mic_recovery"), R::Lose},
    };
    if (action == QLatin1String("send_to_all_room_member") && cmd == Gift)
        return R::Keep;
    if (action == QLatin1String("send_to_room_member") && cmd == RejectInvite)
        return R::Keep;
    return rules.value(action, R::Refuse); // every other command, peer commands and unknown actions included
}

bool VLMSocketManage::isRejoining() const
{
    if (!m_connection)
        return false;
    // Open: rejoining until the room has answered the join of this socket.
    if (m_connection->isOpen())
        return !m_joinedOnce || m_connection->isConnectRepeat();
    // Not open: an attempt runs or the next one is due. A transport with neither has given up (the server closed
    // the room, the last attempt failed, or the connection timed out): the lost-connection sheet says so, and
    // commands simply fail.
    return m_connection->webSocket() != nullptr || m_connection->isRetryPending();
}

bool VLMSocketManage::refuseWhileRejoining()
{
    if (!isRejoining())
        return false;
    emit commandRefused(QString());
    return true;
}

QStringList VLMSocketManage::keptActions() const
{
    QStringList actions;
    for (const Kept &kept : m_kept)
        actions.append(kept.action);
    return actions;
}

bool VLMSocketManage::writeText(const QString &action, const QString &text)
{
    QString error;
    if (!m_connection || !m_connection->webSocketsendString(text, &error)) {
        qCDebug(lcRoomHub) << "not sent:" << action << error;
        return false;
    }
    return true;
}

bool VLMSocketManage::sendOrKeep(const QJsonObject &envelope, int cmd, std::function<void()> written)
{
    const QString action = envelope.value(QLatin1String("action")).toString();
    if (!m_connection) {
        qCDebug(lcRoomHub) << "not sent, no room connection:" << action;
        return false;
    }
    const WhileRejoining rule = isRejoining() ? whileRejoining(action, cmd) : WhileRejoining::Write;
    switch (rule) {
    case WhileRejoining::Write:
        writeKept(); // what waited goes first
        if (!writeText(action, PZTools::dataTOjsonString(envelope)))
            return false;
        if (written)
            written();
        return true;
    case WhileRejoining::KeepLatest:
        m_kept.removeIf([&action](const Kept &kept) { return kept.action == action; });
        [[fallthrough]];
    case WhileRejoining::Keep:
        if (m_kept.size() >= kMaxKept) {
            qCWarning(lcRoomHub) << "not sent, too many commands wait for the room:" << action;
            emit commandRefused(action);
            return false;
        }
        qCDebug(lcRoomHub) << "kept until the room is rejoined:" << action;
        m_kept.append(Kept{action, PZTools::dataTOjsonString(envelope), std::move(written)});
        return true;
    case WhileRejoining::Refuse:
        qCDebug(lcRoomHub) << "refused while the room rejoins:" << action;
        emit commandRefused(action);
        return false;
    case WhileRejoining::Lose:
        qCDebug(lcRoomHub) << "not sent while the room rejoins:" << action;
        return false;
    }
    return false;
}

void VLMSocketManage::writeKept()
{
    while (!m_kept.isEmpty() && !isRejoining()) {
        Kept kept = m_kept.takeFirst();
        if (!writeText(kept.action, kept.text)) {
            m_kept.prepend(std::move(kept)); // the socket went again: it waits for the next rejoin
            return;
        }
        if (kept.written)
            kept.written();
    }
}

// ---- senders ------------------------------------------------------------------------------------------------------

bool VLMSocketManage::sendEnvelope(const QString &action, const std::optional<QJsonValue> &params,
                                   const QString &roomId, int cmd, std::function<void()> written)
{
    QJsonObject envelope{
        {QStringLiteral("action"), action}, {QStringLiteral("type"), kRoomType}, {QStringLiteral("room_id"), roomId}};
    if (params)
        envelope.insert(QStringLiteral("params"), *params);
    return sendOrKeep(envelope, cmd, std::move(written));
}

bool VLMSocketManage::sendAction(const QString &action, const std::optional<QJsonValue> &params, int cmd,
                                 std::function<void()> written)
{
    return sendEnvelope(action, params, m_roomID, cmd, std::move(written));
}

bool VLMSocketManage::sendPeerCommand(const QString &userId, int cmd, const QString &msgFormat)
{
    QJsonObject raw{{QStringLiteral("cmd"), cmd}};
    if (!msgFormat.isEmpty())
        raw.insert(QStringLiteral("msg"), msgFormat.arg(ownNickname(m_session)));
    return sendAction(QStringLiteral("send_to_room_member"),
                      QJsonObject{{QStringLiteral("target"), QJsonArray{userId}}, {QStringLiteral("raw"), raw}}, cmd);
}

bool VLMSocketManage::joinRoomWithID(const QString &roomId)
{
    m_roomID = roomId;
    if (!m_socketIsConnected)
        return false; // joined as soon as the socket opens
    const bool sent = sendAction(QStringLiteral("join_room"), QJsonValue(QString()));
    if (sent)
        m_connection->expectJoinAnswer();
    return sent;
}

bool VLMSocketManage::socketSendPullLayout()
{
    return sendAction(QStringLiteral("pull_layout_sync"));
}

bool VLMSocketManage::socketSendInteractList()
{
    return sendAction(QStringLiteral("hold_mic_members"));
}

bool VLMSocketManage::socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                          const QString &reverse)
{
    QJsonObject params;
    if (!firstDetailId.isEmpty())
        params.insert(QStringLiteral("first_detail_id"), firstDetailId);
    if (!lastDetailId.isEmpty())
        params.insert(QStringLiteral("last_detail_id"), lastDetailId);
    if (!reverse.isEmpty())
        params.insert(QStringLiteral("reverse"), reverse);
    return sendAction(QStringLiteral("pull_history_message"), params);
}

bool VLMSocketManage::socketSendUpHandList()
{
    return sendAction(QStringLiteral("grab_mic_members"));
}

bool VLMSocketManage::socketSendInviteingList()
{
    return sendAction(QStringLiteral("invite_mic_members"));
}

bool VLMSocketManage::afterReconnectRequest()
{
    return sendAction(QStringLiteral("hold_mic_recovery"));
}

bool VLMSocketManage::socketSendUpHand()
{
    return sendAction(QStringLiteral("grab_mic"));
}

bool VLMSocketManage::socketSendDownHand()
{
    return sendAction(QStringLiteral("grab_mic_cancel"));
}

bool VLMSocketManage::socketSendInviteUser(const QString &userId)
{
    return sendAction(QStringLiteral("invite_mic"), QJsonObject{{QStringLiteral("target"), userId}});
}

bool VLMSocketManage::socketSendCancelInviteUser(const QString &userId)
{
    const bool sent = sendAction(QStringLiteral("invite_mic_cancel"), QJsonObject{{QStringLiteral("target"), userId}});
    if (sent)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

bool VLMSocketManage::socketSendUpInteract(const QString &userId)
{
    return sendAction(QStringLiteral("hold_mic"), QJsonObject{{QStringLiteral("target"), userId}});
}

bool VLMSocketManage::socketSendDownInteract(const QString &userId)
{
    return sendAction(QStringLiteral("hold_mic_suspend"), QJsonObject{{QStringLiteral("target"), userId}});
}

bool VLMSocketManage::socketSendUserStopInteractSuccess()
{
    m_isShareScreen = false;
    return sendAction(QStringLiteral("hold_mic_cancel"));
}

bool VLMSocketManage::socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role)
{
    return sendAction(QStringLiteral("push_speaker_sync"),
                      QJsonObject{{QStringLiteral("target"), userId}, {QStringLiteral("role"), role}});
}

bool VLMSocketManage::socketSendSharedScreen()
{
    const bool sent = sendAction(QStringLiteral("push_share_sync"), QJsonObject{{QStringLiteral("share_type"), 2}});
    if (sent)
        m_isShareScreen = true;
    return sent;
}

bool VLMSocketManage::socketSendSharedScreenCancel()
{
    const bool sent = sendAction(QStringLiteral("push_share_cancel"));
    if (sent)
        m_isShareScreen = false;
    return sent;
}

bool VLMSocketManage::socketSendPushLiveStatus(bool micInUse, bool cameraInUse)
{
    const auto &live = m_live.liveInfo();
    const bool cloud = live && live->setupview.usesCloudPath();
    const QString inUse = QStringLiteral("normal");
    const QJsonObject deviceInfo{
        {QStringLiteral("mic_in_use"), micInUse ? inUse : QString()},
        {QStringLiteral("cam_in_use"), cameraInUse ? (cloud ? inUse : QStringLiteral("front")) : QString()}};
    const QJsonObject params{{QStringLiteral("push_status"), QStringLiteral("1")},
                             {QStringLiteral("device_info"), deviceInfo}};
    return sendEnvelope(QStringLiteral("push_live_status"), params, live ? live->video.room_id : QString());
}

bool VLMSocketManage::socketSendMsgWith(const QString &text)
{
    return sendAction(QStringLiteral("push_message_text"), QJsonObject{{QStringLiteral("message"), text}});
}

bool VLMSocketManage::socketSendPsuhLayout(const QString &layout, const std::optional<QJsonObject> &presentation)
{
    QJsonObject layoutObject{{QStringLiteral("layout"), layout}};
    if (presentation)
        layoutObject.insert(QStringLiteral("ppt_folder_speak"), *presentation);
    QJsonObject params{{QStringLiteral("raw"), layoutObject}};
    if (layout == QLatin1String("ppt")) {
        // The server puts the room back to the video wall when the presenter leaves.
        params.insert(QStringLiteral("reset"), QJsonObject{{QStringLiteral("layout"), QStringLiteral("normal")}});
        params.insert(QStringLiteral("auto_reset"), QStringLiteral("true"));
    }
    return sendAction(QStringLiteral("push_layout_sync"), params);
}

bool VLMSocketManage::socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId)
{
    return sendEnvelope(QStringLiteral("push_media_sync"), QJsonObject{{QStringLiteral("raw"), raw}}, roomId);
}

bool VLMSocketManage::socketSendPullLastSlidePageWithRoomid(const QString &roomId)
{
    return sendEnvelope(QStringLiteral("pull_media_sync"), std::nullopt, roomId);
}

bool VLMSocketManage::socketSendCustomData(const QJsonObject &envelope)
{
    return sendOrKeep(envelope, 0);
}

bool VLMSocketManage::socketSendInviteInteractToUserID(const QString &userId)
{
    const bool sent = sendPeerCommand(userId, InviteInteract, QStringLiteral("%1 邀请您参与视频互动"));
    if (sent && MemberId::number(userId) > 0)
        m_pendingInvites.insert(MemberId::number(userId)); // only this member may answer the invitation
    return sent;
}

bool VLMSocketManage::socketSendCancelInteractToUserID(const QString &userId)
{
    return sendPeerCommand(userId, CancelInteract, QStringLiteral("您已经被 %1 结束视频互动"));
}

bool VLMSocketManage::socketSendAgreeInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, AgreeInvite, QStringLiteral("%1 成功加入了视频互动"));
}

bool VLMSocketManage::socketSendRejectInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RejectInvite, QStringLiteral("%1 拒绝了视频互动"));
}

bool VLMSocketManage::socketSendCancelInviteToUserID(const QString &userId)
{
    const bool sent = sendPeerCommand(userId, CancelInvite, QStringLiteral("%1 已取消您的互动邀请"));
    if (sent)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

bool VLMSocketManage::socketSendExecuteDisabledMicToUserID(const QString &userId)
{
    return sendPeerCommand(userId, DisableMic, QString());
}

bool VLMSocketManage::socketSendExecuteEnabledMicToUserID(const QString &userId)
{
    return sendPeerCommand(userId, EnableMic, QString());
}

bool VLMSocketManage::socketSendExecuteEnabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, EnableCamera, QString());
}

bool VLMSocketManage::socketSendExecuteDisabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, DisableCamera, QString());
}

bool VLMSocketManage::socketChangeSurveyWith(const QJsonArray &items)
{
    const QJsonObject raw{{QStringLiteral("cmd"), SurveyChange}, {QStringLiteral("items"), items}};
    return sendAction(QStringLiteral("send_to_all_room_member"), QJsonObject{{QStringLiteral("raw"), raw}},
                      SurveyChange);
}

bool VLMSocketManage::socketSendGift(const QJsonObject &gift)
{
    const QJsonObject raw{{QStringLiteral("cmd"), Gift}, {QStringLiteral("data"), gift}};
    // The giver sees the gift once the broadcast is written (at once, or after a rejoin); its echo is not shown again.
    return sendAction(QStringLiteral("send_to_all_room_member"), QJsonObject{{QStringLiteral("raw"), raw}}, Gift,
                      [this, gift] {
                          if (m_delegate)
                              m_delegate->VLMSocketShowGift(gift);
                      });
}
