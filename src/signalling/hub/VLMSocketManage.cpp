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
    // The live closes (or its window goes) while commands wait: their givers are told in an alert that outlives the
    // live's window.
    if (const QString told = dropKept("the live closes before the room was rejoined"); !told.isEmpty())
        m_presenter->showNotice(told);
    if (!m_connection)
        return;
    VLMSocketConnection *connection = m_connection;
    m_connection = nullptr;
    connection->setDelegate(nullptr);
    connection->end();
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
    if (m_delegate)
        m_delegate->socketConnectSuccess();
}

void VLMSocketManage::didDisconnectWithError(const QString &error)
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection timed out" << error;
    socketErrorHandler(error);
}

void VLMSocketManage::didCloseWithCode(qint64 code, const QString &reason, bool wasClean)
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room closed by the server:" << code << reason << "clean:" << wasClean;
    socketErrorHandler(reason);
}

void VLMSocketManage::socketDidFailWithError()
{
    m_frames->flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection failed for good";
    showLostConnectionSheet();
}

void VLMSocketManage::showLostConnectionSheet()
{
    if (m_lostSheetShown)
        return; // one sheet at a time: it already says the connection is lost
    m_lostSheetShown = true;
    // The connection is given up and the sheet's one answer leaves the live: what waited for the rejoin will not be
    // written, and the sheet says so.
    const QString told = dropKept("the room connection is given up");
    // The sheet may be answered after this hub is gone (its window closed under it).
    m_presenter->showLostConnectionSheet(told, [self = QPointer<VLMSocketManage>(this)] {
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
    // The alert's answer leaves the live: it also says what waited for the rejoin and will not be written.
    const QString told = dropKept("the room refused this client");
    m_presenter->showAlert(told.isEmpty() ? text : text + QStringLiteral("\n\n") + told,
                           [self = QPointer<VLMSocketManage>(this)] {
                               if (!self)
                                   return;
                               self->m_exitAlertShown = false;
                               self->exitLiveOnce();
                           });
}

// ---- the commands -------------------------------------------------------------------------------------------------

// Both tables are a switch over every command with no default: a command without its wire name or its rule while the
// room rejoins does not build, whatever the warning settings.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

VLMSocketManage::Wire VLMSocketManage::wireOf(RoomCommand command)
{
    using C = RoomCommand;
    const auto action = [](const char *name) { return Wire{QLatin1String(name)}; };
    const auto toMember = [](PeerCommand cmd) { return Wire{QLatin1String("send_to_room_member"), cmd}; };
    const auto toAll = [](PeerCommand cmd) { return Wire{QLatin1String("send_to_all_room_member"), cmd}; };
    switch (command) {
    case C::JoinRoom:
        return action("join_room");
    case C::PullLayoutSync:
        return action("pull_layout_sync");
    case C::HoldMicMembers:
        return action("hold_mic_members");
    case C::PullHistoryMessage:
        return action("pull_history_message");
    case C::GrabMicMembers:
        return action("grab_mic_members");
    case C::InviteMicMembers:
        return action("invite_mic_members");
    case C::HoldMicRecovery:
        return action("hold_mic_recovery");
    case C::GrabMic:
        return action("grab_mic");
    case C::GrabMicCancel:
        return action("grab_mic_cancel");
    case C::InviteMic:
        return action("invite_mic");
    case C::InviteMicCancel:
        return action("invite_mic_cancel");
    case C::HoldMic:
        return action("hold_mic");
    case C::HoldMicSuspend:
        return action("hold_mic_suspend");
    case C::HoldMicCancel:
        return action("hold_mic_cancel");
    case C::PushSpeakerSync:
        return action("push_speaker_sync");
    case C::PushShareSync:
        return action("push_share_sync");
    case C::PushShareCancel:
        return action("push_share_cancel");
    case C::PushLiveStatus:
        return action("push_live_status");
    case C::PushMessageText:
        return action("push_message_text");
    case C::PushLayoutSync:
        return action("push_layout_sync");
    case C::PushMediaSync:
        return action("push_media_sync");
    case C::PullMediaSync:
        return action("pull_media_sync");
    case C::PullLiveSurveyStatistics:
        return action("pull_live_survey_statistics");
    case C::InviteInteract:
        return toMember(InviteInteract);
    case C::CancelInteract:
        return toMember(CancelInteract);
    case C::AgreeInvite:
        return toMember(AgreeInvite);
    case C::RejectInvite:
        return toMember(RejectInvite);
    case C::CancelInvite:
        return toMember(CancelInvite);
    case C::DisableMic:
        return toMember(DisableMic);
    case C::EnableMic:
        return toMember(EnableMic);
    case C::EnableCamera:
        return toMember(EnableCamera);
    case C::DisableCamera:
        return toMember(DisableCamera);
    case C::SurveyChange:
        return toAll(SurveyChange);
    case C::Gift:
        return toAll(Gift);
    }
    Q_UNREACHABLE();
    return {};
}

// ---- commands while the room rejoins -------------------------------------------------------------------------------
//
// While the room connection is retried, or the socket has reopened but the room has not answered the rejoin yet, or
// the socket is closing (it has read or sent a close frame, or takes nothing more, while the messages read before its
// end are handled), a command cannot reach the room. None is written then and none is reported as done (RoomSend);
// each is either kept and written once the room has answered the rejoin (in the order given), or refused at once, and
// the console says that the room is rejoining (kRejoiningText):
// - Kept: what states a fact of this client that stays true after the rejoin. A gift's room broadcast (the gift is
//   already paid to the server; the giver sees its own animation, and the gift panel its success, once the broadcast
//   is written), the local user leaving the stage (the media are already stopped, and the room would otherwise show
//   the member on stage), the start and the end of the local screen share, and the local microphone and camera state
//   (only the newest). A declined stage invitation too: the member has gone back to idle at once, and the inviter
//   would otherwise keep showing the member invited. Unlike an acceptance, which puts the member on a stage that may
//   have changed during the drop (the stage controller asks the member again once the room is rejoined, if the room
//   still shows the invitation), a decline asks nothing of the room, and an inviter whose invitation has ended
//   meanwhile (cancelled, or forgotten by a rejoin of its own) drops the late answer.
// - Refused: commands that act on the room's state as the user saw it before the drop, which may have changed
//   meanwhile, and that the user can simply give again: raising or lowering the hand, invitations and all stage,
//   microphone, camera and speaker commands to other members, a survey's visibility, starting or ending a
//   presentation (and the live-quiz layouts and statistics), chat messages. The caller keeps its state.
// - Lost: the presenter's page turns and strokes and the hub's own requests. The rejoin asks again for the room's
//   layout, stage and current slide page, which brings every panel back in step.
// Beyond kMaxKept a command is refused. When the live closes or the rejoin is given up first, the kept commands are
// let go and their givers told what did not happen: in the lost-connection sheet or the alert that ends the live,
// otherwise in an alert that outlives the live's window. Leaving the stage, the screen share and the device state
// need no word: leaving the live ends them anyway.
VLMSocketManage::RejoinRule VLMSocketManage::whileRejoining(RoomCommand command)
{
    using C = RoomCommand;
    using R = WhileRejoining;
    switch (command) {
    case C::JoinRoom:
        return {R::Write, {}};
    case C::Gift:
        return {R::Keep, {}}; // its giver is told what the sender says: the gift and what it cost
    case C::RejectInvite:
        return {R::Keep, QStringLiteral("拒绝互动邀请的回复未能送出")};
    case C::HoldMicCancel:
    case C::PushShareSync:
    case C::PushShareCancel:
        return {R::Keep, {}};
    case C::PushLiveStatus:
        return {R::KeepLatest, {}};
    case C::PullLayoutSync:
    case C::HoldMicMembers:
    case C::PullHistoryMessage:
    case C::GrabMicMembers:
    case C::InviteMicMembers:
    case C::HoldMicRecovery:
    case C::PushMediaSync:
    case C::PullMediaSync:
        return {R::Lose, {}};
    case C::GrabMic:
    case C::GrabMicCancel:
    case C::InviteMic:
    case C::InviteMicCancel:
    case C::HoldMic:
    case C::HoldMicSuspend:
    case C::PushSpeakerSync:
    case C::PushMessageText:
    case C::PushLayoutSync:
    case C::PullLiveSurveyStatistics:
    case C::InviteInteract:
    case C::CancelInteract:
    case C::AgreeInvite:
    case C::CancelInvite:
    case C::DisableMic:
    case C::EnableMic:
    case C::EnableCamera:
    case C::DisableCamera:
    case C::SurveyChange:
        return {R::Refuse, {}};
    }
    Q_UNREACHABLE();
    return {};
}

#pragma GCC diagnostic pop

bool VLMSocketManage::isRejoining() const
{
    if (!m_connection)
        return false;
    using S = VLMSocketConnection::State;
    switch (m_connection->state()) {
    case S::Opening:
    case S::AwaitingJoin:
    case S::WaitingRetry:
        return true; // an attempt runs or the next one is due
    case S::Closing:
        return true; // its end is reported next: a retry, or the end of the session (the sheet)
    case S::Idle:
    case S::Joined:
        return false;
    case S::Ended:
        return false; // given up: the lost-connection sheet (or the alert that ends the live) says so
    }
    return false;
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
        actions.append(wireOf(kept.command).action);
    return actions;
}

QString VLMSocketManage::dropKept(const char *why)
{
    if (m_kept.isEmpty())
        return {};
    qCWarning(lcRoomHub) << why << "- not sent:" << keptActions();
    // One line for each text, in the order given; a text its sender gave more than once (the same gift given twice,
    // paid twice) says how many times. The rules' texts are said once.
    QStringList told;
    QList<int> times;
    for (const Kept &kept : std::as_const(m_kept)) {
        const bool own = !kept.whenDropped.isEmpty();
        const QString text = own ? kept.whenDropped : whileRejoining(kept.command).whenDropped;
        if (text.isEmpty())
            continue;
        const qsizetype at = told.indexOf(text);
        if (at < 0) {
            told.append(text);
            times.append(1);
        } else if (own) {
            ++times[at];
        }
    }
    m_kept.clear();
    for (qsizetype i = 0; i < told.size(); ++i)
        if (times.at(i) > 1)
            told[i] += QStringLiteral("（%1次）").arg(times.at(i));
    return told.join(QLatin1Char('\n'));
}

bool VLMSocketManage::writeText(RoomCommand command, const QString &text)
{
    QString error;
    if (!m_connection || !m_connection->webSocketsendString(text, &error)) {
        qCDebug(lcRoomHub) << "not sent:" << wireOf(command).action << error;
        return false;
    }
    return true;
}

RoomSend VLMSocketManage::sendOrKeep(RoomCommand command, QJsonObject envelope, std::function<void()> written,
                                     const QString &whenDropped)
{
    const QLatin1String action = wireOf(command).action;
    envelope.insert(QStringLiteral("action"), action);
    if (!m_connection) {
        qCDebug(lcRoomHub) << "not sent, no room connection:" << action;
        return RoomSend::Refused;
    }
    const QString text = PZTools::dataTOjsonString(envelope);
    WhileRejoining rule = isRejoining() ? whileRejoining(command).what : WhileRejoining::Write;
    if (rule == WhileRejoining::Write) {
        writeKept(); // what waited goes first
        if (writeText(command, text)) {
            if (written)
                written();
            return RoomSend::Written;
        }
        // Not taken. A socket that takes nothing more is closing, and the room is rejoined next or given up: the
        // command is kept or refused as while the room rejoins (a kept one is told if the room is given up). An open
        // socket that did not take it (a message larger than it holds), or no room that may come back (none opened
        // yet, or given up): refused.
        rule = isRejoining() ? whileRejoining(command).what : WhileRejoining::Lose;
        if (rule == WhileRejoining::Write)
            rule = WhileRejoining::Lose; // the join: the next opening joins again
    }
    switch (rule) {
    case WhileRejoining::Write:
        break;
    case WhileRejoining::KeepLatest:
        m_kept.removeIf([command](const Kept &kept) { return kept.command == command; });
        [[fallthrough]];
    case WhileRejoining::Keep:
        if (m_kept.size() >= kMaxKept) {
            qCWarning(lcRoomHub) << "not sent, too many commands wait for the room:" << action;
            emit commandRefused(action);
            return RoomSend::Refused;
        }
        qCDebug(lcRoomHub) << "kept until the room is rejoined:" << action;
        m_kept.append(Kept{command, text, std::move(written), whenDropped});
        return RoomSend::Kept;
    case WhileRejoining::Refuse:
        qCDebug(lcRoomHub) << "refused while the room rejoins:" << action;
        emit commandRefused(action);
        return RoomSend::Refused;
    case WhileRejoining::Lose:
        qCDebug(lcRoomHub) << "not sent:" << action;
        return RoomSend::Refused;
    }
    return RoomSend::Refused;
}

void VLMSocketManage::writeKept()
{
    // Only into a room that has answered the join on this socket; a kept command the socket does not take (it is
    // closing) stays kept for the next rejoin, or is told when the room is given up.
    while (!m_kept.isEmpty() && m_connection && m_connection->state() == VLMSocketConnection::State::Joined) {
        Kept kept = m_kept.takeFirst();
        if (!writeText(kept.command, kept.text)) {
            m_kept.prepend(std::move(kept)); // the socket went again: it waits for the next rejoin
            return;
        }
        if (kept.written)
            kept.written();
    }
}

// ---- senders ------------------------------------------------------------------------------------------------------

RoomSend VLMSocketManage::sendEnvelope(RoomCommand command, const std::optional<QJsonValue> &params,
                                       const QString &roomId)
{
    QJsonObject envelope{{QStringLiteral("type"), kRoomType}, {QStringLiteral("room_id"), roomId}};
    if (params)
        envelope.insert(QStringLiteral("params"), *params);
    return sendOrKeep(command, envelope);
}

RoomSend VLMSocketManage::sendAction(RoomCommand command, const std::optional<QJsonValue> &params)
{
    return sendEnvelope(command, params, m_roomID);
}

RoomSend VLMSocketManage::sendPeerCommand(const QString &userId, RoomCommand command, const QString &msgFormat)
{
    QJsonObject raw{{QStringLiteral("cmd"), wireOf(command).cmd}};
    if (!msgFormat.isEmpty())
        raw.insert(QStringLiteral("msg"), msgFormat.arg(ownNickname(m_session)));
    return sendAction(command,
                      QJsonObject{{QStringLiteral("target"), QJsonArray{userId}}, {QStringLiteral("raw"), raw}});
}

RoomSend VLMSocketManage::joinRoomWithID(const QString &roomId)
{
    m_roomID = roomId;
    if (!socketIsConnected())
        return RoomSend::Refused; // joined as soon as the socket opens
    return sendAction(RoomCommand::JoinRoom, QJsonValue(QString()));
}

RoomSend VLMSocketManage::socketSendPullLayout()
{
    return sendAction(RoomCommand::PullLayoutSync);
}

RoomSend VLMSocketManage::socketSendInteractList()
{
    return sendAction(RoomCommand::HoldMicMembers);
}

RoomSend VLMSocketManage::socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                              const QString &reverse)
{
    QJsonObject params;
    if (!firstDetailId.isEmpty())
        params.insert(QStringLiteral("first_detail_id"), firstDetailId);
    if (!lastDetailId.isEmpty())
        params.insert(QStringLiteral("last_detail_id"), lastDetailId);
    if (!reverse.isEmpty())
        params.insert(QStringLiteral("reverse"), reverse);
    return sendAction(RoomCommand::PullHistoryMessage, params);
}

RoomSend VLMSocketManage::socketSendUpHandList()
{
    return sendAction(RoomCommand::GrabMicMembers);
}

RoomSend VLMSocketManage::socketSendInviteingList()
{
    return sendAction(RoomCommand::InviteMicMembers);
}

RoomSend VLMSocketManage::afterReconnectRequest()
{
    return sendAction(RoomCommand::HoldMicRecovery);
}

RoomSend VLMSocketManage::socketSendUpHand()
{
    return sendAction(RoomCommand::GrabMic);
}

RoomSend VLMSocketManage::socketSendDownHand()
{
    return sendAction(RoomCommand::GrabMicCancel);
}

RoomSend VLMSocketManage::socketSendInviteUser(const QString &userId)
{
    return sendAction(RoomCommand::InviteMic, QJsonObject{{QStringLiteral("target"), userId}});
}

RoomSend VLMSocketManage::socketSendCancelInviteUser(const QString &userId)
{
    const RoomSend sent = sendAction(RoomCommand::InviteMicCancel, QJsonObject{{QStringLiteral("target"), userId}});
    if (sent == RoomSend::Written)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

RoomSend VLMSocketManage::socketSendUpInteract(const QString &userId)
{
    return sendAction(RoomCommand::HoldMic, QJsonObject{{QStringLiteral("target"), userId}});
}

RoomSend VLMSocketManage::socketSendDownInteract(const QString &userId)
{
    return sendAction(RoomCommand::HoldMicSuspend, QJsonObject{{QStringLiteral("target"), userId}});
}

RoomSend VLMSocketManage::socketSendUserStopInteractSuccess()
{
    m_isShareScreen = false;
    return sendAction(RoomCommand::HoldMicCancel);
}

RoomSend VLMSocketManage::socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role)
{
    return sendAction(RoomCommand::PushSpeakerSync,
                      QJsonObject{{QStringLiteral("target"), userId}, {QStringLiteral("role"), role}});
}

RoomSend VLMSocketManage::socketSendSharedScreen()
{
    const RoomSend sent = sendAction(RoomCommand::PushShareSync, QJsonObject{{QStringLiteral("share_type"), 2}});
    if (sent != RoomSend::Refused)
        m_isShareScreen = true;
    return sent;
}

RoomSend VLMSocketManage::socketSendSharedScreenCancel()
{
    const RoomSend sent = sendAction(RoomCommand::PushShareCancel);
    if (sent != RoomSend::Refused)
        m_isShareScreen = false;
    return sent;
}

RoomSend VLMSocketManage::socketSendPushLiveStatus(bool micInUse, bool cameraInUse)
{
    const auto &live = m_live.liveInfo();
    const bool cloud = live && live->setupview.usesCloudPath();
    const QString inUse = QStringLiteral("normal");
    const QJsonObject deviceInfo{
        {QStringLiteral("mic_in_use"), micInUse ? inUse : QString()},
        {QStringLiteral("cam_in_use"), cameraInUse ? (cloud ? inUse : QStringLiteral("front")) : QString()}};
    const QJsonObject params{{QStringLiteral("push_status"), QStringLiteral("1")},
                             {QStringLiteral("device_info"), deviceInfo}};
    return sendEnvelope(RoomCommand::PushLiveStatus, params, live ? live->video.room_id : QString());
}

RoomSend VLMSocketManage::socketSendMsgWith(const QString &text)
{
    return sendAction(RoomCommand::PushMessageText, QJsonObject{{QStringLiteral("message"), text}});
}

RoomSend VLMSocketManage::socketSendPsuhLayout(const QString &layout, const std::optional<QJsonObject> &presentation)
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
    return sendAction(RoomCommand::PushLayoutSync, params);
}

RoomSend VLMSocketManage::socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId)
{
    return sendEnvelope(RoomCommand::PushMediaSync, QJsonObject{{QStringLiteral("raw"), raw}}, roomId);
}

RoomSend VLMSocketManage::socketSendPullLastSlidePageWithRoomid(const QString &roomId)
{
    return sendEnvelope(RoomCommand::PullMediaSync, std::nullopt, roomId);
}

RoomSend VLMSocketManage::socketSendCustomData(RoomCommand command, const QJsonObject &envelope)
{
    return sendOrKeep(command, envelope);
}

RoomSend VLMSocketManage::socketSendInviteInteractToUserID(const QString &userId)
{
    const RoomSend sent = sendPeerCommand(userId, RoomCommand::InviteInteract, QStringLiteral("%1 邀请您参与视频互动"));
    if (sent == RoomSend::Written && MemberId::number(userId) > 0)
        m_pendingInvites.insert(MemberId::number(userId)); // only this member may answer the invitation
    return sent;
}

RoomSend VLMSocketManage::socketSendCancelInteractToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::CancelInteract, QStringLiteral("您已经被 %1 结束视频互动"));
}

RoomSend VLMSocketManage::socketSendAgreeInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::AgreeInvite, QStringLiteral("%1 成功加入了视频互动"));
}

RoomSend VLMSocketManage::socketSendRejectInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::RejectInvite, QStringLiteral("%1 拒绝了视频互动"));
}

RoomSend VLMSocketManage::socketSendCancelInviteToUserID(const QString &userId)
{
    const RoomSend sent = sendPeerCommand(userId, RoomCommand::CancelInvite, QStringLiteral("%1 已取消您的互动邀请"));
    if (sent == RoomSend::Written)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

RoomSend VLMSocketManage::socketSendExecuteDisabledMicToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::DisableMic, QString());
}

RoomSend VLMSocketManage::socketSendExecuteEnabledMicToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::EnableMic, QString());
}

RoomSend VLMSocketManage::socketSendExecuteEnabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::EnableCamera, QString());
}

RoomSend VLMSocketManage::socketSendExecuteDisabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomCommand::DisableCamera, QString());
}

RoomSend VLMSocketManage::socketChangeSurveyWith(const QJsonArray &items)
{
    const QJsonObject raw{{QStringLiteral("cmd"), wireOf(RoomCommand::SurveyChange).cmd},
                          {QStringLiteral("items"), items}};
    return sendAction(RoomCommand::SurveyChange, QJsonObject{{QStringLiteral("raw"), raw}});
}

RoomSend VLMSocketManage::socketSendGift(const QJsonObject &gift, const QString &whenLost,
                                         std::function<void()> written)
{
    const QJsonObject raw{{QStringLiteral("cmd"), wireOf(RoomCommand::Gift).cmd}, {QStringLiteral("data"), gift}};
    const QJsonObject envelope{{QStringLiteral("type"), kRoomType},
                               {QStringLiteral("room_id"), m_roomID},
                               {QStringLiteral("params"), QJsonObject{{QStringLiteral("raw"), raw}}}};
    // The giver sees the gift once the broadcast is written (at once, or after a rejoin); its echo is not shown again.
    return sendOrKeep(
        RoomCommand::Gift, envelope,
        [this, gift, written = std::move(written)] {
            if (m_delegate)
                m_delegate->VLMSocketShowGift(gift);
            if (written)
                written();
        },
        whenLost);
}
