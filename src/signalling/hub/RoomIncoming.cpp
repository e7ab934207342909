// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomIncoming.h"

#include "core/models/MemberId.h"
#include "core/models/ServerText.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/hub/RoomFrameReader.h"
#include "signalling/hub/RoomOutgoing.h"
#include "signalling/hub/RoomPanels.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRoomDispatch, "velmora.room.dispatch")

void dropped(const char *what, const QString &fromId)
{
    qCWarning(lcRoomDispatch) << "ignored" << what << "from member" << fromId << ": sender not entitled";
}

} // namespace

using namespace RoomReceived;

RoomIncoming::RoomIncoming(Owner &owner, RoomOutgoing &out, LiveContext &live, UserSession &session, RoomPanels &panels)
    : m_owner(owner), m_out(out), m_live(live), m_session(session), m_panels(panels),
      m_frames(std::make_unique<RoomFrameReader>([this](const QJsonValue &frame) { dispatch(frame); }))
{
    m_frames->setPrepare(&RoomReceived::prepare);
}

RoomIncoming::~RoomIncoming() = default;

void RoomIncoming::read(const QString &text)
{
    qCDebug(lcRoomDispatch).noquote() << "received:" << ServerText::logged(text);
    m_frames->read(text); // on to dispatch(), in the order the frames came
}

void RoomIncoming::flush()
{
    m_frames->flush();
}

void RoomIncoming::discard()
{
    m_frames->discard();
}

// ---- dispatch -------------------------------------------------------------------------------------------------------

void RoomIncoming::dispatch(const QJsonValue &parsed)
{
    if (!parsed.isObject())
        return; // not a JSON object: no code, nothing to do
    const Frame frame(parsed.toObject());
    if (frame.code() != 200)
        onRefusal(Refusal::read(frame));
    else if (const std::optional<RoomMessage> kind = frame.kind())
        take(*kind, frame);
}

// A switch over every message with no default: a message added to the wire without its case here does not build,
// whatever the warning settings.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

void RoomIncoming::take(RoomMessage kind, const Frame &frame)
{
    using M = RoomMessage;
    switch (kind) {
    case M::JoinRoom:
        return onJoin(Join::read(frame));
    case M::MemberOffline:
        return onMemberLeft(MemberLeft::read(frame));
    case M::GrabMic:
    case M::GrabMicCancel:
        return onHand(kind, Hand::read(kind, frame));
    case M::GrabMicMembers:
    case M::InviteMicMembers:
        return onStageList(kind, MemberList::read(kind, frame));
    case M::HoldMicMembers:
        return onMembersOnStage(MemberList::read(kind, frame));
    case M::InviteMic:
        return onInvited(StageChange::read(kind, frame));
    case M::InviteMicCancel:
        return onInvitationWithdrawn(StageChange::read(kind, frame));
    case M::HoldMic:
        return onOnStage(OnStage::read(frame));
    case M::HoldMicSuspend:
        return onStageTimeOver(StageChange::read(kind, frame));
    case M::HoldMicCancel:
        return onLeftStage(StageChange::read(kind, frame));
    case M::PushLayoutSync:
    case M::PullLayoutSync:
        return onLayoutSync(LayoutSync::read(kind, frame));
    case M::PushMediaSync:
        return onPushedPage(PushedPage::read(frame));
    case M::PullMediaSync:
        return onPulledPage(PulledPage::read(frame));
    case M::PushSpeakerSync:
        return onSpeakerChange(SpeakerChange::read(frame));
    case M::PushMessageText:
        return onChat(Chat::read(frame, m_frames->prepared()));
    case M::PullHistoryMessage:
        return onChatPage(ChatPage::read(frame, m_frames->prepared()));
    case M::PushLiveStatus:
        return onLiveStatus(LiveStatus::read(frame));
    case M::PullLiveSurveyStatistics:
        return onSurveyStatistics(SurveyStatistics::read(frame));
    case M::InviteInteract:
    case M::CancelInteract:
    case M::CancelInvite:
    case M::DisableMic:
    case M::EnableMic:
    case M::EnableCamera:
    case M::DisableCamera:
        return onAdminCommand(PeerCommand::read(kind, frame));
    case M::AgreeInvite:
    case M::RejectInvite:
        return onInvitationAnswer(PeerCommand::read(kind, frame));
    case M::StageTimeEnded:
        return onStageTimeEnded(PeerCommand::read(kind, frame));
    case M::SurveyChange:
        return onSurveyChange(SurveyChange::read(frame));
    case M::Gift:
        return onGift(Gift::read(frame));
    case M::HoldMicRecovery:
    case M::PushShareSync:
    case M::PushShareCancel:
        return; // written by this client only: the room's answers carry nothing to act on
    case M::Count:
        return; // not a message
    }
}

#pragma GCC diagnostic pop

// ---- refusals -------------------------------------------------------------------------------------------------------

void RoomIncoming::onRefusal(const Refusal &refusal)
{
    // The server's text, trimmed and cut to a readable length. A message without one shows no empty alert: a plain
    // alert is left out, and a refusal that ends the live says that joining failed, or just leaves.
    const int code = refusal.code;
    const QString &text = refusal.text;
    const bool join = refusal.about == RoomMessage::JoinRoom;
    // A refusal of this socket's join. One that the client shows ends the live with its alert: the connection is
    // given up (nothing is written into a room that refused us, and nothing reopens). One it does not show (401, or
    // a code below 400) is a failed attempt: retried as after a drop, and in the end the lost-connection sheet.
    VLMSocketConnection *transport = m_owner.connection();
    const bool answersJoin = join && transport && transport->isAwaitingJoin();
    const bool shownRefusal = code == 301 || code == 403 || (code >= 400 && code != 401);
    if (answersJoin && !shownRefusal) {
        transport->joinRefused(QStringLiteral("the room refused the join with code %1").arg(code));
        return;
    }
    if (answersJoin)
        transport->joinRefusedForGood();
    const QString joinFailed = QStringLiteral("加入房间失败，请稍后再试");
    auto alert = [this, &text] {
        if (!text.isEmpty())
            m_owner.showServerAlert(text);
    };
    if (code == 301) {
        qCDebug(lcRoomDispatch) << "pushed out of the room";
        if (text.isEmpty())
            m_owner.exitLiveOnce();
        else
            m_owner.alertThenExit(text);
    } else if (code == 403) {
        if (join)
            m_owner.alertThenExit(text.isEmpty() ? joinFailed : text);
        else if (refusal.about == RoomMessage::InviteMic)
            alert();
    } else if (code == 401) {
        return;
    } else if (code >= 400) {
        if (join)
            m_owner.alertThenExit(joinFailed);
        else
            alert();
    }
}

// ---- the room session -----------------------------------------------------------------------------------------------

void RoomIncoming::onJoin(const Join &join)
{
    // The own entry answers this socket's join: the first of the session, or a rejoin. A join answer read from a
    // socket that is closing (or gone) is not acted on: the next attempt joins again. Later join messages with the
    // own entry on a joined socket are handled as a first join, as are other members joining.
    if (join.ownEntry) {
        VLMSocketConnection *transport = m_owner.connection();
        if (!transport)
            return;
        if (transport->isAwaitingJoin()) {
            const bool rejoin = transport->joinedBefore();
            transport->joinAnswered();
            if (rejoin) {
                onRejoin(join);
                return;
            }
        } else if (transport->state() != VLMSocketConnection::State::Joined) {
            qCDebug(lcRoomDispatch) << "join answer of a socket that is closing: not acted on";
            return;
        }
        if (m_panels.delegate)
            m_panels.delegate->socketJoinRoomSuccess();
        if (m_panels.delegate)
            m_panels.delegate->socketJoinRoomSuccessWithData(join.message);
        if (m_panels.online && join.own)
            m_panels.online->addUserWithModel(*join.own);
        if (VLMSocketConnection *now = m_owner.connection())
            now->startPing();
    }
    if (join.listed && m_panels.online)
        m_panels.online->addUsersWithArray(join.members);
    if (join.joined) {
        if (m_panels.delegate)
            m_panels.delegate->userJoinRoomWithData(*join.joinedEntry);
        if (m_panels.online)
            m_panels.online->addUserWithModel(*join.joined);
        if (!cloudPath() && m_panels.display)
            m_panels.display->userJoinSocketRoom(join.joined->uasid);
    }
    if (join.ownEntry && join.ownIdValid) {
        m_out.socketSendPullLayout();
        m_out.socketSendInteractList();
        m_out.socketGetChatMsgWithFirst_detail_id(QString(), QString(), QString());
        if (m_live.isCompere()) {
            m_out.socketSendUpHandList();
            m_out.socketSendInviteingList();
        }
    }
    if (join.ownEntry)
        m_out.writeKept(); // commands given before the room was joined
}

void RoomIncoming::onRejoin(const Join &join)
{
    // The room answered a rejoin: recover the stage and restart the heartbeat.
    if (m_panels.online && m_panels.online->adminIsHavemic())
        m_out.afterReconnectRequest();
    if (VLMSocketConnection *transport = m_owner.connection())
        transport->startPing();
    // Members may have come and gone meanwhile: the reply's list replaces the old one, and the stage states are asked
    // for again.
    if (m_panels.online) {
        QList<VLMOnlineUserModel> members;
        if (join.own)
            members.append(*join.own);
        members.append(join.members);
        m_panels.online->replaceUsersWithArray(members);
        m_out.socketSendInteractList();
    }
    // What changed while the connection was down (a presentation started or ended, pages and strokes): the layout
    // reply brings the slide show back in step, and the slide show pulls the current page.
    m_out.socketSendPullLayout();
    m_out.writeKept(); // the commands given meanwhile, in their order
    m_owner.rejoinAnswered();
}

void RoomIncoming::onMemberLeft(const std::optional<MemberLeft> &left)
{
    if (!left)
        return;
    if (m_panels.delegate)
        m_panels.delegate->userOffLineWithData(left->entry);
    if (m_panels.online)
        m_panels.online->removeUserWithModel(left->member);
    removeTiles(left->member.uasid);
}

// ---- the stage ------------------------------------------------------------------------------------------------------

void RoomIncoming::onHand(RoomMessage kind, const Hand &hand)
{
    const int state = kind == RoomMessage::GrabMic ? VLMOnlineUserModel::HandRaised : VLMOnlineUserModel::Idle;
    if (isSelf(hand.confirmed))
        status(hand.confirmed, state);
    status(hand.member, state);
}

void RoomIncoming::onStageList(RoomMessage kind, const MemberList &list)
{
    const int state =
        kind == RoomMessage::GrabMicMembers ? VLMOnlineUserModel::HandRaised : VLMOnlineUserModel::Invited;
    for (const QString &id : list.ids)
        status(id, state);
}

void RoomIncoming::onMembersOnStage(const MemberList &list)
{
    const auto &live = m_live.liveInfo();
    const bool cloud = cloudPath();
    QStringList onStage = list.ids;
    // The host is on stage whenever its stream runs; a live without a host adds no entry.
    if (live && !live->zhubo.isEmpty() && (cloud || (m_panels.display && m_panels.display->isJoinRoomSuccess()))) {
        if (const QString host = live->zhubo.first()._id; !host.isEmpty())
            onStage.append(host);
    }
    for (const QString &uasid : std::as_const(onStage)) {
        status(uasid, VLMOnlineUserModel::OnStage);
        if (cloud || !m_panels.display)
            continue;
        const std::optional<VLMOnlineUserModel> member =
            m_panels.online ? m_panels.online->getOnlineUserModelWithID(uasid) : std::nullopt;
        m_panels.display->showStageTileWithUserID(uasid, !member || member->cam_name.isEmpty(),
                                                  !member || member->mic_name.isEmpty());
    }
}

void RoomIncoming::onInvited(const StageChange &change)
{
    status(change.member, VLMOnlineUserModel::Invited);
    if (!change.member.isEmpty() && m_panels.stage && isSelf(change.from))
        m_panels.stage->inviteUpToVideoWithUserID(change.member);
}

void RoomIncoming::onInvitationWithdrawn(const StageChange &change)
{
    status(change.member, VLMOnlineUserModel::Idle);
}

void RoomIncoming::onOnStage(const OnStage &onStage)
{
    status(onStage.member, VLMOnlineUserModel::OnStage);
    if (onStage.granted.isEmpty())
        return;
    status(onStage.granted, VLMOnlineUserModel::OnStage);
    if (m_panels.menu)
        m_panels.menu->updateMenu();
}

void RoomIncoming::onStageTimeOver(const StageChange &change)
{
    status(change.member, VLMOnlineUserModel::Idle);
    removeTiles(change.member);
}

void RoomIncoming::onLeftStage(const StageChange &change)
{
    if (change.member.isEmpty())
        return;
    status(change.member, VLMOnlineUserModel::Idle);
    removeTiles(change.member);
    if (m_panels.online) {
        m_panels.online->setIsSpeakingWithID(change.member, 0);
        if (selfIsHostOrCompere())
            m_panels.online->updataList();
    }
}

// ---- layout, slides and speakers ------------------------------------------------------------------------------------

void RoomIncoming::onLayoutSync(const LayoutSync &sync)
{
    const bool push = sync.pushed;
    if (!push && !sync.described)
        return;
    // A pushed layout names the presenter: only the host, a compere or a speaker may push one.
    if (push && !isSelf(sync.from) && !m_live.mayPresentWithID(sync.from)) {
        dropped("layout sync", sync.from);
        return;
    }
    auto takeIds = [this](const Presentation &presentation) {
        m_currentFolderID = presentation.folderId;
        m_currentSpeakID = presentation.speakId;
    };

    QString layout = sync.layout;
    if (sync.presentation) {
        takeIds(*sync.presentation);
    } else if (push) {
        m_currentFolderID.clear();
        m_currentSpeakID.clear();
    }
    if (push && sync.confirmed) {
        layout = sync.confirmed->layout;
        takeIds(sync.confirmed->presentation);
    }

    const bool slides = layout == QLatin1String("ppt");
    const bool wall = layout == QLatin1String("normal");
    if (slides || wall) {
        m_currentLayout = slides ? RoomLayout::Slides : RoomLayout::Wall;
        if (m_panels.delegate)
            m_panels.delegate->layoutDidChange(m_currentLayout);
    }
    // Quiz records steer the quiz windows of the room: only the host's, a compere's or the user's own count.
    if (m_panels.delegate && (!push || isSelf(sync.from) || isFromAdmin(sync.from)))
        m_panels.delegate->liveAnswerLayoutDidChangeWith(sync.data);

    if (push && (slides || wall) && m_panels.online && !sync.from.isEmpty()) {
        m_panels.online->setIsSpeakingWithID(sync.from, slides ? 1 : 0);
        if (selfIsHostOrCompere())
            m_panels.online->updataList();
    }
}

void RoomIncoming::onPushedPage(const PushedPage &page)
{
    if (!page.page)
        return;
    // Slides follow only the current presenter (the own echo included).
    if (!MemberId::same(page.from, m_currentSpeakID)) {
        dropped("media sync", page.from);
        return;
    }
    if (m_panels.slideShow)
        m_panels.slideShow->updataViewWithCurrentSocketData(*page.page);
}

void RoomIncoming::onPulledPage(const PulledPage &page)
{
    if (!m_panels.slideShow)
        return;
    if (!page.page) {
        m_panels.slideShow->roomHasNoSlidePage();
        return;
    }
    if (isSelf(m_currentSpeakID))
        m_panels.slideShow->updataViewWithLastSockerData(*page.page);
    else
        m_panels.slideShow->updataViewWithCurrentSocketData(*page.page);
}

void RoomIncoming::onSpeakerChange(const SpeakerChange &change)
{
    if (isSelf(change.from))
        return; // the sender applied it already
    if (!isFromAdmin(change.from)) {
        dropped("speaker change", change.from);
        return;
    }
    if (MemberId::number(change.target) <= 0)
        return;
    const bool made = change.role == QLatin1String("liveguest");
    const bool taken = change.role == QLatin1String("guest");

    if (made || taken) {
        LecturerModel speaker;
        speaker.uasid = change.target;
        const auto &user = m_session.usermodel();
        m_live.setSpeakerListed(speaker, made, user ? std::optional<QString>(user->user_id) : std::nullopt);
        if (m_panels.online)
            m_panels.online->setIsSpeakerWithID(change.target, made ? 1 : 0);
    }

    if (isSelf(change.target)) {
        if (made || taken)
            m_live.setIsSpeaker(made);
        if (m_panels.menu)
            m_panels.menu->updateMenu();
        if (m_panels.slideList)
            m_panels.slideList->updataActionBtnStatus();
        VLMOnlineUserModel own =
            (m_panels.online ? m_panels.online->getOnlineUserModelWithID(change.target) : std::nullopt)
                .value_or(VLMOnlineUserModel{});
        if (own.uasid.isEmpty())
            own.uasid = change.target;
        m_owner.ownStatusChanged(own);
    }
    if (selfIsHostOrCompere() && m_panels.online)
        m_panels.online->updataList();
}

// ---- chat, devices, statistics --------------------------------------------------------------------------------------

void RoomIncoming::onChat(const Chat &chat)
{
    if (chat.message && m_panels.chat)
        m_panels.chat->addMessage(*chat.message);
}

void RoomIncoming::onChatPage(const ChatPage &page)
{
    if (page.messages && m_panels.chat)
        m_panels.chat->addMessages(*page.messages);
}

void RoomIncoming::onLiveStatus(const LiveStatus &status)
{
    if (status.device && !status.from.isEmpty() && m_panels.display)
        m_panels.display->updataUserDeviceInfoWith(*status.device, status.from);
}

void RoomIncoming::onSurveyStatistics(const SurveyStatistics &statistics)
{
    if (m_panels.delegate)
        m_panels.delegate->pullLiveSurveyStatisSuccess(statistics.message);
}

// ---- peer commands --------------------------------------------------------------------------------------------------

void RoomIncoming::onAdminCommand(const PeerCommand &command)
{
    // Stage and device commands come from the live's host or a compere only.
    if (!isFromAdmin(command.from)) {
        dropped("stage or device command", command.from);
        return;
    }
    if (m_panels.stage)
        m_panels.stage->peerCommandWith(command.command, command.from, command.msg);
}

void RoomIncoming::onInvitationAnswer(const PeerCommand &command)
{
    // An answer counts only from a member this client invited, and only once.
    if (!m_out.takeInvitationAnswer(command.from)) {
        dropped("invitation answer", command.from);
        return;
    }
    if (m_panels.stage)
        m_panels.stage->peerCommandWith(command.command, command.from, command.msg);
}

void RoomIncoming::onStageTimeEnded(const PeerCommand &command)
{
    // A member's stage time ran out on its side: the host or a compere takes it off the stage.
    if (!selfIsHostOrCompere()) {
        dropped("stage end", command.from);
        return;
    }
    if (!command.from.isEmpty())
        m_out.socketSendDownInteract(command.from);
}

void RoomIncoming::onSurveyChange(const SurveyChange &change)
{
    if (isSelf(change.from))
        return; // own survey changes were applied when they were sent
    if (!isFromAdmin(change.from)) {
        dropped("survey change", change.from);
        return;
    }
    if (m_panels.delegate)
        m_panels.delegate->socketSurveyChangeWith(change.items);
}

void RoomIncoming::onGift(const Gift &gift)
{
    if (isSelf(gift.from))
        return; // the giver saw its gift when it was sent
    if (gift.gift && m_panels.delegate)
        m_panels.delegate->VLMSocketShowGift(*gift.gift);
}

// ---- helpers --------------------------------------------------------------------------------------------------------

void RoomIncoming::status(const QString &userId, int state)
{
    if (m_panels.online && !userId.isEmpty())
        m_panels.online->updateStatusUserID(userId, state);
}

void RoomIncoming::removeTiles(const QString &userId)
{
    if (m_panels.display && !userId.isEmpty())
        m_panels.display->removeVideoViewFromUserID(userId);
}

bool RoomIncoming::isSelf(const QString &userId) const
{
    const auto &user = m_session.usermodel();
    return user && MemberId::same(userId, user->user_id);
}

bool RoomIncoming::selfIsHostOrCompere() const
{
    return m_live.selfIsHost() || m_live.isCompere();
}

bool RoomIncoming::isFromAdmin(const QString &fromId) const
{
    return m_live.checkUserIsHostWithID(fromId) || m_live.checkUserIsCompereWithID(fromId);
}

bool RoomIncoming::cloudPath() const
{
    const auto &live = m_live.liveInfo();
    return live && live->setupview.usesCloudPath();
}
