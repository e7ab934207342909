// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The receiver of the room hub: every message that arrives on the room socket is decoded, tested for success and
// handed to the panels its action concerns. Messages that change someone else's state are acted on only when their
// sender is entitled to send them.
#include "core/models/MemberId.h"
#include "core/models/ServerText.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/tools/PZTools.h"
#include "signalling/hub/RoomFrameReader.h"
#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManage.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcRoomDispatch, "velmora.room.dispatch")

enum class Action {
    JoinRoom,
    MemberOffline,
    GrabMic,
    GrabMicCancel,
    GrabMicMembers,
    InviteMicMembers,
    HoldMicMembers,
    InviteMic,
    InviteMicCancel,
    HoldMic,
    HoldMicSuspend,
    HoldMicCancel,
    PushLayoutSync,
    PullLayoutSync,
    PushMediaSync,
    PullMediaSync,
    PushSpeakerSync,
    PushMessageText,
    PullHistoryMessage,
    PushLiveStatus,
    PullSurveyStatistics,
    SendToRoomMember,
    SendToAllRoomMember,
};

const QHash<QString, Action> &actionTable()
{
    static const QHash<QString, Action> table{
        {QStringLiteral("join_room"), Action::JoinRoom},
        {QStringLiteral("room_member_offline"), Action::MemberOffline},
        {QStringLiteral("grab_mic"), Action::GrabMic},
        {QStringLiteral("grab_mic_cancel"), Action::GrabMicCancel},
        {QStringLiteral("grab_mic_members"), Action::GrabMicMembers},
        {QStringLiteral("invite_mic_members"), Action::InviteMicMembers},
        {QStringLiteral("hold_mic_members"), Action::HoldMicMembers},
        {QStringLiteral("invite_mic"), Action::InviteMic},
        {QStringLiteral("invite_mic_cancel"), Action::InviteMicCancel},
        {QStringLiteral("hold_mic"), Action::HoldMic},
        {QStringLiteral("hold_mic_suspend"), Action::HoldMicSuspend},
        {QStringLiteral("hold_mic_cancel"), Action::HoldMicCancel},
        {QStringLiteral("push_layout_sync"), Action::PushLayoutSync},
        {QStringLiteral("pull_layout_sync"), Action::PullLayoutSync},
        {QStringLiteral("push_media_sync"), Action::PushMediaSync},
        {QStringLiteral("pull_media_sync"), Action::PullMediaSync},
        {QStringLiteral("push_speaker_sync"), Action::PushSpeakerSync},
        {QStringLiteral("push_message_text"), Action::PushMessageText},
        {QStringLiteral("pull_history_message"), Action::PullHistoryMessage},
        {QStringLiteral("push_live_status"), Action::PushLiveStatus},
        {QStringLiteral("pull_live_survey_statistics"), Action::PullSurveyStatistics},
        {QStringLiteral("send_to_room_member"), Action::SendToRoomMember},
        {QStringLiteral("send_to_all_room_member"), Action::SendToAllRoomMember},
    };
    return table;
}

// An exact integer, or 0 when the value is no integer (a fraction, out of range, not a number).
qint64 integerValue(const QJsonValue &value)
{
    return JsonModel::exactInteger(value).value_or(0);
}

// A code or command: an exact integer within int, or 0 (no code) for anything else.
int codeValue(const QJsonValue &value)
{
    const qint64 n = integerValue(value);
    return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : 0;
}

// The member an entry describes; none when its id names nobody (empty, not a number, not above 0).
std::optional<VLMOnlineUserModel> memberFrom(const QJsonObject &object, bool online)
{
    VLMOnlineUserModel member = JsonModel::fromJson<VLMOnlineUserModel>(object).value_or(VLMOnlineUserModel{});
    if (member.uasid.isEmpty())
        member.uasid = MemberId::text(object.value(QLatin1String("uasid")));
    if (MemberId::number(member.uasid) <= 0)
        return std::nullopt;
    if (online)
        member.is_online = QStringLiteral("1");
    return member;
}

bool isFromAdmin(const LiveContext &context, const QString &fromId)
{
    return context.checkUserIsHostWithID(fromId) || context.checkUserIsCompereWithID(fromId);
}

void dropped(const char *what, const QString &fromId)
{
    qCWarning(lcRoomDispatch) << "ignored" << what << "from member" << fromId << ": sender not entitled";
}

} // namespace

bool VLMSocketManage::isSelf(const QString &userId) const
{
    const auto &user = m_session.usermodel();
    return user && MemberId::same(userId, user->user_id);
}

bool VLMSocketManage::selfIsHostOrCompere() const
{
    return m_live.selfIsHost() || m_live.isCompere();
}

std::optional<VLMOnlineUserModel> VLMSocketManage::getOnlineUserModelWithID(const QString &userId) const
{
    return m_online ? m_online->getOnlineUserModelWithID(userId) : std::nullopt;
}

void VLMSocketManage::status(const QString &userId, int state)
{
    if (m_online && !userId.isEmpty())
        m_online->updateStatusUserID(userId, state);
}

void VLMSocketManage::removeTiles(const QString &userId)
{
    if (m_display && !userId.isEmpty())
        m_display->removeVideoViewFromUserID(userId);
}

void VLMSocketManage::didReceiveData(const QString &text, qint64 tag)
{
    Q_UNUSED(tag);
    qCDebug(lcRoomDispatch).noquote() << "received:" << ServerText::logged(text);
    m_frames->read(text); // on to dispatchFrame(), in the order the frames came
}

namespace {

TopicMessageModel chatMessageFrom(const QJsonValue &value)
{
    return JsonModel::fromJson<TopicMessageModel>(value.toObject()).value_or(TopicMessageModel{});
}

} // namespace

QVariant VLMSocketManage::prepareFrame(const QJsonValue &frame)
{
    const QJsonObject message = frame.toObject();
    const QString action = message.value(QLatin1String("action")).toString();
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    if (action == QLatin1String("push_message_text")) {
        const QJsonValue chat = data.value(QLatin1String("chat_message"));
        if (chat.isObject())
            return QVariant::fromValue(chatMessageFrom(chat));
    } else if (action == QLatin1String("pull_history_message")) {
        const QJsonValue list = data.value(QLatin1String("chat_message_list"));
        if (list.isArray()) {
            QList<TopicMessageModel> page;
            for (const QJsonValue &value : list.toArray())
                page.append(chatMessageFrom(value));
            return QVariant::fromValue(page);
        }
    }
    return {};
}

void VLMSocketManage::dispatchFrame(const QJsonValue &parsed)
{
    if (!parsed.isObject())
        return; // not a JSON object: no code, nothing to do
    const QJsonObject message = parsed.toObject();
    const int code = codeValue(message.value(QLatin1String("code")));
    const QString action = message.value(QLatin1String("action")).toString();
    if (code != 200)
        dispatchError(code, action, message);
    else
        dispatchAction(action, message);
}

void VLMSocketManage::dispatchError(int code, const QString &action, const QJsonObject &message)
{
    // The server's text, trimmed and cut to a readable length. A message without one shows no empty alert: a plain
    // alert is left out, and a refusal that ends the live says that joining failed, or just leaves.
    const QString text = ServerText::shown(message.value(QLatin1String("message")));
    const bool join = action == QLatin1String("join_room");
    // A refusal of this socket's join. One that the client shows ends the live with its alert: the connection is
    // given up (nothing is written into a room that refused us, and nothing reopens). One it does not show (401, or
    // a code below 400) is a failed attempt: retried as after a drop, and in the end the lost-connection sheet.
    const bool answersJoin = join && m_connection && m_connection->isAwaitingJoin();
    const bool shownRefusal = code == 301 || code == 403 || (code >= 400 && code != 401);
    if (answersJoin && !shownRefusal) {
        m_connection->joinRefused(QStringLiteral("the room refused the join with code %1").arg(code));
        return;
    }
    if (answersJoin)
        m_connection->joinRefusedForGood();
    const QString joinFailed = QStringLiteral("加入房间失败，请稍后再试");
    auto alert = [this, &text] {
        if (!text.isEmpty())
            m_presenter->showAlert(text, {});
    };
    if (code == 301) {
        qCDebug(lcRoomDispatch) << "pushed out of the room";
        if (text.isEmpty())
            exitLiveOnce();
        else
            alertThenExit(text);
    } else if (code == 403) {
        if (join)
            alertThenExit(text.isEmpty() ? joinFailed : text);
        else if (action == QLatin1String("invite_mic"))
            alert();
    } else if (code == 401) {
        return;
    } else if (code >= 400) {
        if (join)
            alertThenExit(joinFailed);
        else
            alert();
    }
}

void VLMSocketManage::dispatchAction(const QString &actionName, const QJsonObject &message)
{
    const auto found = actionTable().constFind(actionName);
    if (found == actionTable().constEnd())
        return;
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    auto sender = [&message] { return MemberId::text(message.value(QLatin1String("from_id"))); };
    auto dataId = [&data](const char *key) { return MemberId::text(data.value(QLatin1String(key))); };
    auto statusEach = [&](const char *key, int state) {
        for (const QJsonValue &entry : data.value(QLatin1String(key)).toArray())
            status(MemberId::text(entry.toObject().value(QLatin1String("uasid"))), state);
    };

    switch (*found) {
    case Action::JoinRoom:
        handleJoinRoom(message);
        break;
    case Action::MemberOffline: {
        const QJsonValue member = data.value(QLatin1String("room_member_offline"));
        const std::optional<VLMOnlineUserModel> model =
            member.isObject() ? memberFrom(member.toObject(), false) : std::nullopt;
        if (!model)
            break;
        if (m_delegate)
            m_delegate->userOffLineWithData(member.toObject());
        if (m_online)
            m_online->removeUserWithModel(*model);
        removeTiles(model->uasid);
        break;
    }
    case Action::GrabMic:
    case Action::GrabMicCancel: {
        const bool raise = *found == Action::GrabMic;
        const int state = raise ? VLMOnlineUserModel::HandRaised : VLMOnlineUserModel::Idle;
        const QString success = dataId(raise ? "grab_mic_success" : "grab_mic_cancel_success");
        if (isSelf(success))
            status(success, state);
        status(dataId(raise ? "grab_mic_member" : "grab_mic_cancel_member"), state);
        break;
    }
    case Action::GrabMicMembers:
        statusEach("grab_mic_members", VLMOnlineUserModel::HandRaised);
        break;
    case Action::InviteMicMembers:
        statusEach("invite_mic_members", VLMOnlineUserModel::Invited);
        break;
    case Action::HoldMicMembers:
        handleHoldMicMembers(data.value(QLatin1String("hold_mic_members")).toArray());
        break;
    case Action::InviteMic: {
        const QString member = dataId("invite_mic_success");
        status(member, VLMOnlineUserModel::Invited);
        if (!member.isEmpty() && m_stage && isSelf(sender()))
            m_stage->inviteUpToVideoWithUserID(member);
        break;
    }
    case Action::InviteMicCancel:
        status(dataId("invite_mic_cancel_success"), VLMOnlineUserModel::Idle);
        break;
    case Action::HoldMic: {
        status(dataId("hold_mic_success"), VLMOnlineUserModel::OnStage);
        const QString granted = dataId("hold_mic_granted");
        if (!granted.isEmpty()) {
            status(granted, VLMOnlineUserModel::OnStage);
            if (m_menu)
                m_menu->updateMenu();
        }
        break;
    }
    case Action::HoldMicSuspend: {
        const QString member = dataId("hold_mic_suspend_success");
        status(member, VLMOnlineUserModel::Idle);
        removeTiles(member);
        break;
    }
    case Action::HoldMicCancel: {
        const QString member = dataId("hold_mic_cancel_member");
        if (member.isEmpty())
            break;
        status(member, VLMOnlineUserModel::Idle);
        removeTiles(member);
        if (m_online) {
            m_online->setIsSpeakingWithID(member, 0);
            if (selfIsHostOrCompere())
                m_online->updataList();
        }
        break;
    }
    case Action::PushLayoutSync:
    case Action::PullLayoutSync:
        handleLayoutSync(*found == Action::PushLayoutSync, message);
        break;
    case Action::PushMediaSync: {
        const QJsonObject media = data.value(QLatin1String("media_sync_data")).toObject();
        if (!media.contains(QLatin1String("page_filepath")))
            break;
        // Slides follow only the current presenter (the own echo included).
        const QString fromId = sender();
        if (!MemberId::same(fromId, m_currentSpeakID)) {
            dropped("media sync", fromId);
            break;
        }
        if (m_slideShow)
            m_slideShow->updataViewWithCurrentSocketData(media);
        break;
    }
    case Action::PullMediaSync: {
        const QJsonValue media = data.value(QLatin1String("media_sync_data"));
        if (!m_slideShow)
            break;
        if (!media.isObject() || integerValue(media.toObject().value(QLatin1String("page_fileid"))) <= 0) {
            m_slideShow->roomHasNoSlidePage();
            break;
        }
        if (isSelf(m_currentSpeakID))
            m_slideShow->updataViewWithLastSockerData(media.toObject());
        else
            m_slideShow->updataViewWithCurrentSocketData(media.toObject());
        break;
    }
    case Action::PushSpeakerSync:
        handleSpeakerSync(message);
        break;
    case Action::PushMessageText: {
        const QJsonValue chat = data.value(QLatin1String("chat_message"));
        if (!chat.isObject() || !m_chat)
            break;
        if (const QVariant &ready = m_frames->prepared(); ready.metaType() == QMetaType::fromType<TopicMessageModel>())
            m_chat->addMessage(ready.value<TopicMessageModel>());
        else
            m_chat->addMsgWithModel(chat.toObject());
        break;
    }
    case Action::PullHistoryMessage: {
        const QJsonValue list = data.value(QLatin1String("chat_message_list"));
        if (!list.isArray() || !m_chat)
            break;
        if (const QVariant &ready = m_frames->prepared();
            ready.metaType() == QMetaType::fromType<QList<TopicMessageModel>>())
            m_chat->addMessages(ready.value<QList<TopicMessageModel>>());
        else
            m_chat->addMsgWithArray(list.toArray());
        break;
    }
    case Action::PushLiveStatus: {
        const QJsonObject status = data.value(QLatin1String("push_live_status_data")).toObject();
        const QJsonValue device = status.value(QLatin1String("device_info"));
        const QString fromId = sender();
        if (device.isObject() && !fromId.isEmpty() && m_display)
            m_display->updataUserDeviceInfoWith(device.toObject(), fromId);
        break;
    }
    case Action::PullSurveyStatistics:
        if (m_delegate)
            m_delegate->pullLiveSurveyStatisSuccess(message);
        break;
    case Action::SendToRoomMember:
        handlePeerCommand(message);
        break;
    case Action::SendToAllRoomMember:
        handleRoomBroadcast(message);
        break;
    }
}

void VLMSocketManage::handleJoinRoom(const QJsonObject &message)
{
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    const QJsonValue info = data.value(QLatin1String("room_member_info"));
    const QJsonArray list = data.value(QLatin1String("room_member_list")).toArray();
    const QJsonValue joined = data.value(QLatin1String("room_member_join"));

    // The own entry answers this socket's join: the first of the session, or a rejoin. A join answer read from a
    // socket that is closing (or gone) is not acted on: the next attempt joins again. Later join messages with the
    // own entry on a joined socket are handled as a first join, as are other members joining.
    if (info.isObject()) {
        if (!m_connection)
            return;
        if (m_connection->isAwaitingJoin()) {
            const bool rejoin = m_connection->joinedBefore();
            m_connection->joinAnswered();
            if (rejoin) {
                handleRejoin(data);
                return;
            }
        } else if (m_connection->state() != VLMSocketConnection::State::Joined) {
            qCDebug(lcRoomDispatch) << "join answer of a socket that is closing: not acted on";
            return;
        }
    }

    if (info.isObject()) {
        if (m_delegate)
            m_delegate->socketJoinRoomSuccess();
        if (m_delegate)
            m_delegate->socketJoinRoomSuccessWithData(message);
        const std::optional<VLMOnlineUserModel> own = memberFrom(info.toObject(), true);
        if (m_online && own)
            m_online->addUserWithModel(*own);
        if (m_connection)
            m_connection->startPing();
    }
    if (!list.isEmpty() && m_online) {
        QList<VLMOnlineUserModel> members;
        members.reserve(list.size());
        for (const QJsonValue &entry : list)
            if (const auto member = entry.isObject() ? memberFrom(entry.toObject(), false) : std::nullopt)
                members.append(*member);
        m_online->addUsersWithArray(members);
    }
    if (const auto member = joined.isObject() ? memberFrom(joined.toObject(), true) : std::nullopt) {
        if (m_delegate)
            m_delegate->userJoinRoomWithData(joined.toObject());
        if (m_online)
            m_online->addUserWithModel(*member);
        const auto &live = m_live.liveInfo();
        const bool cloud = live && live->setupview.usesCloudPath();
        if (!cloud && m_display)
            m_display->userJoinSocketRoom(member->uasid);
    }
    if (info.isObject() && MemberId::number(info.toObject().value(QLatin1String("uasid"))) > 0) {
        socketSendPullLayout();
        socketSendInteractList();
        socketGetChatMsgWithFirst_detail_id(QString(), QString(), QString());
        if (m_live.isCompere()) {
            socketSendUpHandList();
            socketSendInviteingList();
        }
    }
    if (info.isObject())
        writeKept(); // commands given before the room was joined
}

void VLMSocketManage::handleRejoin(const QJsonObject &data)
{
    // The room answered a rejoin: recover the stage and restart the heartbeat.
    const QJsonValue info = data.value(QLatin1String("room_member_info"));
    const QJsonArray list = data.value(QLatin1String("room_member_list")).toArray();
    if (m_online && m_online->adminIsHavemic())
        afterReconnectRequest();
    if (m_connection)
        m_connection->startPing();
    // Members may have come and gone meanwhile: the reply's list replaces the old one, and the stage states are asked
    // for again.
    if (m_online) {
        QList<VLMOnlineUserModel> members;
        if (const auto own = memberFrom(info.toObject(), true))
            members.append(*own);
        for (const QJsonValue &entry : list)
            if (const auto member = entry.isObject() ? memberFrom(entry.toObject(), false) : std::nullopt)
                members.append(*member);
        m_online->replaceUsersWithArray(members);
        socketSendInteractList();
    }
    // What changed while the connection was down (a presentation started or ended, pages and strokes): the layout
    // reply brings the slide show back in step, and the slide show pulls the current page.
    socketSendPullLayout();
    writeKept(); // the commands given meanwhile, in their order
    emit roomRejoined();
}

void VLMSocketManage::handleHoldMicMembers(const QJsonArray &members)
{
    const auto &live = m_live.liveInfo();
    const bool cloud = live && live->setupview.usesCloudPath();
    QJsonArray working = members;
    // The host is on stage whenever its stream runs; a live without a host adds no entry.
    const bool hostKnown = live && !live->zhubo.isEmpty();
    const QJsonObject hostEntry{{QStringLiteral("uasid"), hostKnown ? live->zhubo.first()._id : QString()},
                                {QStringLiteral("timestamp"), QString()}};
    if (hostKnown && (cloud || (m_display && m_display->isJoinRoomSuccess())))
        working.append(hostEntry);

    for (const QJsonValue &entry : working) {
        const QString uasid = MemberId::text(entry.toObject().value(QLatin1String("uasid")));
        if (uasid.isEmpty())
            continue;
        status(uasid, VLMOnlineUserModel::OnStage);
        if (cloud || !m_display)
            continue;
        const std::optional<VLMOnlineUserModel> member = getOnlineUserModelWithID(uasid);
        m_display->showStageTileWithUserID(uasid, !member || member->cam_name.isEmpty(),
                                           !member || member->mic_name.isEmpty());
    }
}

void VLMSocketManage::handleLayoutSync(bool push, const QJsonObject &message)
{
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    const QJsonValue lsdValue = data.value(QLatin1String("layout_sync_data"));
    const QString fromId = MemberId::text(message.value(QLatin1String("from_id")));
    if (!push && !lsdValue.isObject())
        return;
    // A pushed layout names the presenter: only the host, a compere or a speaker may push one.
    if (push && !isSelf(fromId) && !m_live.mayPresentWithID(fromId)) {
        dropped("layout sync", fromId);
        return;
    }
    const QJsonObject lsd = lsdValue.toObject();
    auto takeIds = [this](const QJsonObject &presentation) {
        m_currentFolderID = MemberId::text(presentation.value(QLatin1String("folder_id")));
        m_currentSpeakID = MemberId::text(presentation.value(QLatin1String("speak_id")));
    };

    QString layout = lsd.value(QLatin1String("layout")).toString();
    if (lsd.value(QLatin1String("ppt_folder_speak")).isObject()) {
        takeIds(lsd.value(QLatin1String("ppt_folder_speak")).toObject());
    } else if (push) {
        m_currentFolderID.clear();
        m_currentSpeakID.clear();
    }
    if (push && data.value(QLatin1String("layout_sync_success")).isObject()) {
        const QJsonObject success = data.value(QLatin1String("layout_sync_success")).toObject();
        layout = success.value(QLatin1String("layout")).toString();
        takeIds(success.value(QLatin1String("ppt_folder_speak")).toObject());
    }

    const bool slides = layout == QLatin1String("ppt");
    const bool wall = layout == QLatin1String("normal");
    if (slides || wall) {
        m_currentLayout = slides ? RoomLayout::Slides : RoomLayout::Wall;
        if (m_delegate)
            m_delegate->layoutDidChange(m_currentLayout);
    }
    // Quiz records steer the quiz windows of the room: only the host's, a compere's or the user's own count.
    if (m_delegate && (!push || isSelf(fromId) || isFromAdmin(m_live, fromId)))
        m_delegate->liveAnswerLayoutDidChangeWith(data);

    if (push && (slides || wall) && m_online && !fromId.isEmpty()) {
        m_online->setIsSpeakingWithID(fromId, slides ? 1 : 0);
        if (selfIsHostOrCompere())
            m_online->updataList();
    }
}

void VLMSocketManage::handleSpeakerSync(const QJsonObject &message)
{
    const QString fromId = MemberId::text(message.value(QLatin1String("from_id")));
    if (isSelf(fromId))
        return; // the sender applied it already
    if (!isFromAdmin(m_live, fromId)) {
        dropped("speaker change", fromId);
        return;
    }
    const QJsonObject member =
        message.value(QLatin1String("data")).toObject().value(QLatin1String("speaker_member")).toObject();
    const QString target = MemberId::text(member.value(QLatin1String("target")));
    const QString role = member.value(QLatin1String("role")).toString();
    if (MemberId::number(target) <= 0)
        return;
    const bool made = role == QLatin1String("liveguest");
    const bool taken = role == QLatin1String("guest");

    if ((made || taken) && m_live.liveInfo()) {
        // The speaker list holds each member once, under the id rule ("0012" is 12).
        LiveDetailModel live = *m_live.liveInfo();
        const auto isTarget = [&](const LecturerModel &s) { return MemberId::same(s.uasid, target); };
        if (taken) {
            live.speak.removeIf(isTarget);
        } else if (std::none_of(live.speak.cbegin(), live.speak.cend(), isTarget)) {
            LecturerModel speaker;
            speaker.uasid = target;
            live.speak.append(speaker);
        }
        const auto &user = m_session.usermodel();
        m_live.setLiveInfo(live, user ? std::optional<QString>(user->user_id) : std::nullopt);
    }
    if ((made || taken) && m_online)
        m_online->setIsSpeakerWithID(target, made ? 1 : 0);

    if (isSelf(target)) {
        if (made || taken)
            m_live.setIsSpeaker(made);
        if (m_menu)
            m_menu->updateMenu();
        if (m_slideList)
            m_slideList->updataActionBtnStatus();
        VLMOnlineUserModel own = getOnlineUserModelWithID(target).value_or(VLMOnlineUserModel{});
        if (own.uasid.isEmpty())
            own.uasid = target;
        emit UserStatusChange(own);
    }
    if (selfIsHostOrCompere() && m_online)
        m_online->updataList();
}

void VLMSocketManage::handlePeerCommand(const QJsonObject &message)
{
    const QJsonObject raw = message.value(QLatin1String("data")).toObject().value(QLatin1String("raw")).toObject();
    const int cmd = codeValue(raw.value(QLatin1String("cmd")));
    const QString msg = raw.value(QLatin1String("msg")).toString();
    const QString fromId = MemberId::text(message.value(QLatin1String("from_id")));

    switch (cmd) {
    case InviteInteract:
    case CancelInteract:
    case CancelInvite:
    case DisableMic:
    case EnableMic:
    case EnableCamera:
    case DisableCamera:
        // Stage and device commands come from the live's host or a compere only.
        if (!isFromAdmin(m_live, fromId)) {
            dropped("stage or device command", fromId);
            return;
        }
        break;
    case AgreeInvite:
    case RejectInvite: {
        // An answer counts only from a member this client invited, and only once.
        const qint64 sender = MemberId::number(fromId);
        if (!m_pendingInvites.remove(sender)) {
            dropped("invitation answer", fromId);
            return;
        }
        break;
    }
    case StageTimeEnded:
        if (!selfIsHostOrCompere()) {
            dropped("stage end", fromId);
            return;
        }
        if (!fromId.isEmpty())
            socketSendDownInteract(fromId);
        return;
    default:
        return;
    }
    if (m_stage)
        m_stage->peerCommandWith(cmd, fromId, msg);
}

void VLMSocketManage::handleRoomBroadcast(const QJsonObject &message)
{
    const QJsonObject raw = message.value(QLatin1String("data")).toObject().value(QLatin1String("raw")).toObject();
    const int cmd = codeValue(raw.value(QLatin1String("cmd")));
    const QString fromId = MemberId::text(message.value(QLatin1String("from_id")));
    if (isSelf(fromId))
        return; // own survey changes and gifts were applied when they were sent
    if (cmd == SurveyChange) {
        if (!isFromAdmin(m_live, fromId)) {
            dropped("survey change", fromId);
            return;
        }
        if (m_delegate)
            m_delegate->socketSurveyChangeWith(raw.value(QLatin1String("items")).toArray());
    } else if (cmd == Gift) {
        const QJsonValue gift = raw.value(QLatin1String("data"));
        if (gift.isObject() && m_delegate)
            m_delegate->VLMSocketShowGift(gift.toObject());
    }
}
