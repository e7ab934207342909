// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomOutgoing.h"

#include "core/models/MemberId.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "signalling/connection/VLMSocketConnection.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRoomSend, "velmora.room.hub")

const QString kRoomType = QStringLiteral("room");

// Gives an empty string while the session has no user model, so a peer command's text is still
// built, only with no name in it.
QString ownNickname(const UserSession &session)
{
    const auto &user = session.usermodel();
    return user ? user->nickname : QString();
}

QJsonObject targetOf(const QString &userId)
{
    return {{QStringLiteral("target"), userId}};
}

} // namespace

RoomOutgoing::RoomOutgoing(LiveContext &live, UserSession &session) : m_live(live), m_session(session)
{ }

RoomOutgoing::~RoomOutgoing() = default;

// ---- state ----------------------------------------------------------------------------------------------------------

bool RoomOutgoing::isRejoining() const
{
    // Without a transport nothing is being rejoined, so this answers false; sendOrKeep refuses
    // such a command on its own, before it asks here.
    const VLMSocketConnection *transport = connection();
    if (!transport)
        return false;
    using S = VLMSocketConnection::State;
    // AwaitingJoin counts as rejoining although its socket is already open: until the room has
    // answered the join, commands follow their row's rule instead of being written. The switch has
    // no default, so a compiler that warns about unhandled enumerators can point here when a state
    // is added.
    switch (transport->state()) {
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

// A guard for callers that must not begin something while the room is away: on true the refusal
// has already been reported through commandWasRefused, and the caller should just stop. The report
// carries an empty action because no particular message was being sent, unlike the refusals in
// sendOrKeep.
bool RoomOutgoing::refuseWhileRejoining()
{
    if (!isRejoining())
        return false;
    commandWasRefused(QString());
    return true;
}

// Asks and consumes in one step: true only if an invitation to this member was recorded by
// socketSendInviteInteractToUserID and is still pending. The entry is removed at the same time, so
// a second answer to the same invitation gets false.
bool RoomOutgoing::takeInvitationAnswer(const QString &memberId)
{
    return m_pendingInvites.remove(MemberId::number(memberId));
}

// ---- the common path ------------------------------------------------------------------------------------------------

QStringList RoomOutgoing::keptActions() const
{
    QStringList actions;
    for (const Kept &kept : m_kept)
        actions.append(RoomWire::actionOf(kept.message));
    return actions;
}

// Empties the queue and returns the text to show for what was lost, one line per distinct text, or
// an empty string if nothing waited or no entry has a text. The written callbacks of the dropped
// commands are not called, since their messages never went out.
QString RoomOutgoing::dropKept(const char *why)
{
    if (m_kept.isEmpty())
        return {};
    // Logged before the queue is cleared, because keptActions reads m_kept.
    qCWarning(lcRoomSend) << why << "- not sent:" << keptActions();
    // One line for each text, in the order given; a text its sender gave more than once (the same gift given twice,
    // paid twice) says how many times. The rows' texts are said once.
    QStringList told;
    // Runs parallel to told: times[i] counts how often the sender's own text told[i] was given.
    QList<int> times;
    for (const Kept &kept : std::as_const(m_kept)) {
        // A text given by the sender takes precedence over the row's text for that kind of
        // message. Only such texts are counted: two gifts kept with the text "A" give the single
        // line "A（2次）", while two commands that fall back on the same row text give that line
        // once, without a count.
        const bool own = !kept.whenDropped.isEmpty();
        const QString text = own ? kept.whenDropped : RoomWire::whenDropped(kept.message);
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

// Makes a single attempt and only logs a failure; whether the command is then kept, refused or
// lost is for the caller to decide. False covers both a missing transport and a socket that did
// not take the text, and error stays empty in the first case.
bool RoomOutgoing::writeText(RoomMessage message, const QString &text)
{
    QString error;
    VLMSocketConnection *transport = connection();
    if (!transport || !transport->webSocketsendString(text, &error)) {
        qCDebug(lcRoomSend) << "not sent:" << RoomWire::actionOf(message) << error;
        return false;
    }
    return true;
}

// The path every sender ends in. Written means the socket took the text and the written callback
// has run; Kept means text and callback wait in m_kept for writeKept or dropKept; Refused means
// nothing went out and the callback will not run. Refusals by the rule Refuse or by a full queue
// are also reported through commandWasRefused, while a missing connection and the rule Lose are
// only logged.
RoomSend RoomOutgoing::sendOrKeep(RoomMessage message, QJsonObject envelope, std::function<void()> written,
                                  const QString &whenDropped)
{
    using R = RoomWire::WhileRejoining;
    const QLatin1String action = RoomWire::actionOf(message);
    // Set here from the wire table, so an action already in a caller's envelope is replaced and
    // always matches the message whose rule is applied below.
    envelope.insert(QStringLiteral("action"), action);
    if (!connection()) {
        qCDebug(lcRoomSend) << "not sent, no room connection:" << action;
        return RoomSend::Refused;
    }
    // Turned into text before it is known whether it can go out, so a kept command keeps the room
    // id it was made with even if m_roomID changes while it waits.
    const QString text = PZTools::dataTOjsonString(envelope);
    const R whileRejoining = RoomWire::row(message).whileRejoining;
    // The row's rule applies only while the room is being rejoined. For example, a command whose
    // row says Keep is written at once in the Joined state, but goes to the queue in WaitingRetry.
    R rule = isRejoining() ? whileRejoining : R::Write;
    if (rule == R::Write) {
        // Writes nothing unless the state is Joined, so a join sent in AwaitingJoin goes out ahead
        // of the kept commands, which need a room that has answered.
        writeKept(); // what waited goes first
        if (writeText(message, text)) {
            if (written)
                written();
            return RoomSend::Written;
        }
        // Not taken. A socket that takes nothing more is closing, and the room is rejoined next or given up: the
        // command is kept or refused as while the room rejoins (a kept one is told if the room is given up). An open
        // socket that did not take it (a message larger than it holds), or no room that may come back (none opened
        // yet, or given up): refused.
        rule = isRejoining() ? whileRejoining : R::Lose;
        if (rule == R::Write)
            rule = R::Lose; // the join: the next opening joins again
    }
    switch (rule) {
    case R::Write:
        break;
    case R::KeepLatest:
        // Removed before the size check, so a newer command of the same kind still finds room in a
        // full queue. It goes to the end rather than to the old one's place, and the old one's
        // callback and text are discarded with it.
        m_kept.removeIf([message](const Kept &kept) { return kept.message == message; });
        [[fallthrough]];
    case R::Keep:
        // The limit is checked before appending, so the queue holds at most kMaxKept commands; the
        // one that does not fit is refused, and those already waiting stay.
        if (m_kept.size() >= kMaxKept) {
            qCWarning(lcRoomSend) << "not sent, too many commands wait for the room:" << action;
            commandWasRefused(action);
            return RoomSend::Refused;
        }
        qCDebug(lcRoomSend) << "kept until the room is rejoined:" << action;
        // Moving the callback is fine here: the only path that calls it has returned Written
        // before reaching the switch.
        m_kept.append(Kept{message, text, std::move(written), whenDropped});
        return RoomSend::Kept;
    case R::Refuse:
        qCDebug(lcRoomSend) << "refused while the room rejoins:" << action;
        commandWasRefused(action);
        return RoomSend::Refused;
    case R::Lose:
        qCDebug(lcRoomSend) << "not sent:" << action;
        return RoomSend::Refused;
    }
    return RoomSend::Refused;
}

void RoomOutgoing::writeKept()
{
    // Only into a room that has answered the join on this socket; a kept command the socket does not take (it is
    // closing) stays kept for the next rejoin, or is told when the room is given up.
    while (!m_kept.isEmpty() && connection() && connection()->state() == VLMSocketConnection::State::Joined) {
        // Taken out of the queue before it is written and before its callback runs. A callback may
        // send another command, which comes back here through sendOrKeep; the entry must be gone
        // by then or it would be written twice. The loop also looks at the connection and its
        // state again for each entry, as a write or a callback can change them.
        Kept kept = m_kept.takeFirst();
        if (!writeText(kept.message, kept.text)) {
            // Put back at the front, not appended, so the commands keep the order they were given
            // in.
            m_kept.prepend(std::move(kept)); // the socket went again: it waits for the next rejoin
            return;
        }
        // Runs only after the socket took the text, so effects that depend on the sending, such as
        // showing a gift to its giver, happen late rather than too early.
        if (kept.written)
            kept.written();
    }
}

// Builds the common envelope for a room named by the caller; sendAction is the same for the joined
// room. Without params the key is left out altogether, which differs from sending an empty object.
// No callback or text of its own is passed on, so dropKept falls back on the row's text for these
// commands.
RoomSend RoomOutgoing::sendEnvelope(RoomWire::Outgoing message, const std::optional<QJsonValue> &params,
                                    const QString &roomId)
{
    QJsonObject envelope{{QStringLiteral("type"), kRoomType}, {QStringLiteral("room_id"), roomId}};
    if (params)
        envelope.insert(QStringLiteral("params"), *params);
    return sendOrKeep(message.message, envelope);
}

RoomSend RoomOutgoing::sendAction(RoomWire::Outgoing message, const std::optional<QJsonValue> &params)
{
    return sendEnvelope(message, params, m_roomID);
}

// Sends a command to one member: the target is an array here, where the room actions built with
// targetOf use a plain string, and the command itself sits in raw. The nickname is put in for %1,
// so "%1 拒绝了视频互动" from a user called Ann becomes "Ann 拒绝了视频互动". An empty format leaves msg out.
RoomSend RoomOutgoing::sendPeerCommand(const QString &userId, RoomWire::Outgoing command, const QString &msgFormat)
{
    QJsonObject raw{{QStringLiteral("cmd"), RoomWire::cmdOf(command.message)}};
    if (!msgFormat.isEmpty())
        raw.insert(QStringLiteral("msg"), msgFormat.arg(ownNickname(m_session)));
    return sendAction(command,
                      QJsonObject{{QStringLiteral("target"), QJsonArray{userId}}, {QStringLiteral("raw"), raw}});
}

// ---- senders: room actions ------------------------------------------------------------------------------------------

RoomSend RoomOutgoing::joinRoomWithID(const QString &roomId)
{
    // Stored before the check of the socket, so the id is known for the later join even when this
    // call returns Refused; sendAction also reads it for every following command.
    m_roomID = roomId;
    if (!connection() || !connection()->isOpen())
        return RoomSend::Refused; // joined as soon as the socket opens
    return sendAction(RoomMessage::JoinRoom, QJsonValue(QString()));
}

RoomSend RoomOutgoing::socketSendPullLayout()
{
    return sendAction(RoomMessage::PullLayoutSync);
}

RoomSend RoomOutgoing::socketSendInteractList()
{
    return sendAction(RoomMessage::HoldMicMembers);
}

RoomSend RoomOutgoing::socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                           const QString &reverse)
{
    // Only the bounds that were given are put in, but params itself is sent even when it stays
    // empty.
    QJsonObject params;
    if (!firstDetailId.isEmpty())
        params.insert(QStringLiteral("first_detail_id"), firstDetailId);
    if (!lastDetailId.isEmpty())
        params.insert(QStringLiteral("last_detail_id"), lastDetailId);
    if (!reverse.isEmpty())
        params.insert(QStringLiteral("reverse"), reverse);
    return sendAction(RoomMessage::PullHistoryMessage, params);
}

RoomSend RoomOutgoing::socketSendUpHandList()
{
    return sendAction(RoomMessage::GrabMicMembers);
}

RoomSend RoomOutgoing::socketSendInviteingList()
{
    return sendAction(RoomMessage::InviteMicMembers);
}

RoomSend RoomOutgoing::afterReconnectRequest()
{
    return sendAction(RoomMessage::HoldMicRecovery);
}

RoomSend RoomOutgoing::socketSendUpHand()
{
    return sendAction(RoomMessage::GrabMic);
}

RoomSend RoomOutgoing::socketSendDownHand()
{
    return sendAction(RoomMessage::GrabMicCancel);
}

RoomSend RoomOutgoing::socketSendInviteUser(const QString &userId)
{
    return sendAction(RoomMessage::InviteMic, targetOf(userId));
}

RoomSend RoomOutgoing::socketSendCancelInviteUser(const QString &userId)
{
    const RoomSend sent = sendAction(RoomMessage::InviteMicCancel, targetOf(userId));
    // The invitation is forgotten only once the cancel has been written; after a refused cancel
    // the member still has it and may answer.
    if (sent == RoomSend::Written)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

RoomSend RoomOutgoing::socketSendUpInteract(const QString &userId)
{
    return sendAction(RoomMessage::HoldMic, targetOf(userId));
}

RoomSend RoomOutgoing::socketSendDownInteract(const QString &userId)
{
    return sendAction(RoomMessage::HoldMicSuspend, targetOf(userId));
}

RoomSend RoomOutgoing::socketSendUserStopInteractSuccess()
{
    // Leaving the stage ends the local share at once, whatever becomes of the message, unlike
    // socketSendSharedScreenCancel, which leaves the flag alone when refused.
    m_isShareScreen = false;
    return sendAction(RoomMessage::HoldMicCancel);
}

RoomSend RoomOutgoing::socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role)
{
    return sendAction(RoomMessage::PushSpeakerSync,
                      QJsonObject{{QStringLiteral("target"), userId}, {QStringLiteral("role"), role}});
}

RoomSend RoomOutgoing::socketSendSharedScreen()
{
    const RoomSend sent = sendAction(RoomMessage::PushShareSync, QJsonObject{{QStringLiteral("share_type"), 2}});
    // A kept share counts as started, since it goes out after the rejoin; only a refusal leaves
    // the flag as it was.
    if (sent != RoomSend::Refused)
        m_isShareScreen = true;
    return sent;
}

RoomSend RoomOutgoing::socketSendSharedScreenCancel()
{
    const RoomSend sent = sendAction(RoomMessage::PushShareCancel);
    if (sent != RoomSend::Refused)
        m_isShareScreen = false;
    return sent;
}

// Addresses the room of the live's video rather than m_roomID. Both device keys are present in
// every message, and a camera in use is reported as "normal" on the cloud path and "front"
// otherwise; with no live info the path counts as not cloud.
RoomSend RoomOutgoing::socketSendPushLiveStatus(bool micInUse, bool cameraInUse)
{
    const auto &live = m_live.liveInfo();
    const bool cloud = live && live->setupview.usesCloudPath();
    const QString inUse = QStringLiteral("normal");
    const QJsonObject deviceInfo{
        {QStringLiteral("mic_in_use"), micInUse ? inUse : QString()},
        {QStringLiteral("cam_in_use"), cameraInUse ? (cloud ? inUse : QStringLiteral("front")) : QString()}};
    const QJsonObject params{{QStringLiteral("push_status"), QStringLiteral("1")},
                             {QStringLiteral("device_info"), deviceInfo}};
    return sendEnvelope(RoomMessage::PushLiveStatus, params, live ? live->video.room_id : QString());
}

RoomSend RoomOutgoing::socketSendMsgWith(const QString &text)
{
    return sendAction(RoomMessage::PushMessageText, QJsonObject{{QStringLiteral("message"), text}});
}

// The layout and, if given, the presentation travel together in raw. Only "ppt" adds a reset: its
// params hold raw with layout "ppt", reset with layout "normal", and auto_reset, which is the
// string "true" and not a JSON boolean.
RoomSend RoomOutgoing::socketSendPsuhLayout(const QString &layout, const std::optional<QJsonObject> &presentation)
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
    return sendAction(RoomMessage::PushLayoutSync, params);
}

RoomSend RoomOutgoing::socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId)
{
    return sendEnvelope(RoomMessage::PushMediaSync, QJsonObject{{QStringLiteral("raw"), raw}}, roomId);
}

RoomSend RoomOutgoing::socketSendPullLastSlidePageWithRoomid(const QString &roomId)
{
    return sendEnvelope(RoomMessage::PullMediaSync, std::nullopt, roomId);
}

// The caller supplies the whole envelope, type and room_id included; only the action is filled in,
// by sendOrKeep. The range is tested first, so a value at or beyond Count never reaches the wire
// table.
RoomSend RoomOutgoing::socketSendCustomData(RoomMessage message, const QJsonObject &envelope)
{
    if (message >= RoomMessage::Count || !RoomWire::isSent(message)) {
        qCWarning(lcRoomSend) << "not sent, not a message this client writes:" << static_cast<int>(message);
        return RoomSend::Refused;
    }
    return sendOrKeep(message, envelope);
}

// ---- senders: peer commands -----------------------------------------------------------------------------------------

RoomSend RoomOutgoing::socketSendInviteInteractToUserID(const QString &userId)
{
    // An invitation is recorded only when written and when the id gives a number above 0;
    // takeInvitationAnswer later checks answers against that record.
    const RoomSend sent = sendPeerCommand(userId, RoomMessage::InviteInteract, QStringLiteral("%1 邀请您参与视频互动"));
    if (sent == RoomSend::Written && MemberId::number(userId) > 0)
        m_pendingInvites.insert(MemberId::number(userId)); // only this member may answer the invitation
    return sent;
}

RoomSend RoomOutgoing::socketSendCancelInteractToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::CancelInteract, QStringLiteral("您已经被 %1 结束视频互动"));
}

RoomSend RoomOutgoing::socketSendAgreeInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::AgreeInvite, QStringLiteral("%1 成功加入了视频互动"));
}

RoomSend RoomOutgoing::socketSendRejectInviteToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::RejectInvite, QStringLiteral("%1 拒绝了视频互动"));
}

RoomSend RoomOutgoing::socketSendCancelInviteToUserID(const QString &userId)
{
    const RoomSend sent = sendPeerCommand(userId, RoomMessage::CancelInvite, QStringLiteral("%1 已取消您的互动邀请"));
    if (sent == RoomSend::Written)
        m_pendingInvites.remove(MemberId::number(userId));
    return sent;
}

RoomSend RoomOutgoing::socketSendExecuteDisabledMicToUserID(const QString &userId)
{
    // The empty format means the member receives the bare command with no text; the other
    // microphone and camera commands do the same.
    return sendPeerCommand(userId, RoomMessage::DisableMic, QString());
}

RoomSend RoomOutgoing::socketSendExecuteEnabledMicToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::EnableMic, QString());
}

RoomSend RoomOutgoing::socketSendExecuteEnabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::EnableCamera, QString());
}

RoomSend RoomOutgoing::socketSendExecuteDisabledCameraToUserID(const QString &userId)
{
    return sendPeerCommand(userId, RoomMessage::DisableCamera, QString());
}

// Carries a cmd in raw like a peer command but names no target, so it does not go through
// sendPeerCommand.
RoomSend RoomOutgoing::socketChangeSurveyWith(const QJsonArray &items)
{
    const QJsonObject raw{{QStringLiteral("cmd"), RoomWire::cmdOf(RoomMessage::SurveyChange)},
                          {QStringLiteral("items"), items}};
    return sendAction(RoomMessage::SurveyChange, QJsonObject{{QStringLiteral("raw"), raw}});
}

// Calls sendOrKeep directly because a gift needs a callback and a text of its own, which
// sendAction does not pass on. If the gift is kept and then dropped, dropKept returns whenLost for
// it, unless that is empty; neither giftWasWritten nor the caller's callback runs then.
RoomSend RoomOutgoing::socketSendGift(const QJsonObject &gift, const QString &whenLost, std::function<void()> written)
{
    const QJsonObject raw{{QStringLiteral("cmd"), RoomWire::cmdOf(RoomMessage::Gift)}, {QStringLiteral("data"), gift}};
    const QJsonObject envelope{{QStringLiteral("type"), kRoomType},
                               {QStringLiteral("room_id"), m_roomID},
                               {QStringLiteral("params"), QJsonObject{{QStringLiteral("raw"), raw}}}};
    // The giver sees the gift once the broadcast is written (at once, or after a rejoin); its echo is not shown again.
    return sendOrKeep(
        RoomMessage::Gift, envelope,
        [this, gift, written = std::move(written)] {
            giftWasWritten(gift);
            if (written)
                written();
        },
        whenLost);
}
