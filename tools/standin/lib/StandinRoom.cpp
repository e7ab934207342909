// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "StandinRoom.h"

#include "Standin.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace standin {

namespace {

// How far a handshake's timestamp may lie from the server's clock, in either direction.
constexpr qint64 kTimestampWindowSecs = 300;
// The most chat messages one pull_history_message answer carries.
constexpr int kHistoryPage = 20;
// Peer commands that take an admin in both the single and the to-all form. 3006 is tested apart in
// handlePeer, since only its to-all form is limited.
const QSet<int> kAdminPeerCommands{2049, 2050, 2057, 3001, 3003, 3004, 3005};

// Clients send ids as numbers or as strings; both become the same text here, 10001 and "10001"
// alike. Null, missing and other kinds of value give an empty string, which callers treat as
// absent.
QString text(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// The way back from text to JSON: "10001" goes out as the number 10001, while an id that does not
// parse as a whole number stays a string.
QJsonValue idValue(const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? QJsonValue(n) : QJsonValue(id);
}

// Compares ids as numbers, so "007" equals "7". Empty, non-numeric, zero and negative ids match
// nothing, not even themselves; an unset presenter therefore matches nobody.
bool sameId(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qint64 x = a.toLongLong(&okA);
    const qint64 y = b.toLongLong(&okB);
    return okA && okB && x > 0 && x == y;
}

// A whole HTTP answer without a body, for refusing a handshake before any WebSocket exists.
QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace

// A connection passes through filterUpgrade as an HTTP request, becomes a Member in
// onNewConnection, and then each text frame goes through onText to handle. A Member belongs to a
// room only after join_room; until then it gets no broadcasts. Rooms are made on first use and
// freed when their last joined member disconnects.
StandinRoom::StandinRoom(Standin &standin) : QObject(&standin), m_standin(standin)
{
    standin.http().setUpgradeFilter(
        [this](QTcpSocket *socket, const QByteArray &head) { return filterUpgrade(socket, head); });
    connect(standin.http().webSocketServer(), &QWebSocketServer::newConnection, this, &StandinRoom::onNewConnection);
    registerAdminRoutes();
}

StandinRoom::~StandinRoom() = default;

StandinRoom *StandinRoom::of(Standin &standin)
{
    // Works because the constructor makes the Standin this object's parent. Null when the Standin
    // has no room service.
    return standin.findChild<StandinRoom *>(QString(), Qt::FindDirectChildrenOnly);
}

// ---- handshakes -----------------------------------------------------------------------------------------------------

bool StandinRoom::filterUpgrade(QTcpSocket *socket, const QByteArray &head)
{
    // value(1) gives an empty target for a malformed request line, which then fails the path test
    // with 404.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString target = QString::fromUtf8(requestLine.value(1));
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    // Kept exactly as sent, undecoded, because the signature is computed over this text.
    const QString query = target.section(QLatin1Char('?'), 1);
    // Starts as not accepted; each way out below records it, so refused and stalled attempts can
    // be counted too.
    Handshake handshake{path, QUrlQuery(query).queryItemValue(QStringLiteral("uasid")), false};

    auto refuse = [&](int status) {
        m_handshakes.append(handshake);
        // The socket is no longer anybody else's once the handshake is refused, so it deletes
        // itself when closed. disconnectFromHost still writes out the pending status line first.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(statusLine(status));
        socket->disconnectFromHost();
        return false;
    };
    // Stalls are used up before refusals: with one of each set, the first handshake hangs and the
    // second is refused. Both come before the path and signature tests, so they also hit
    // handshakes that would have passed.
    if (m_stallCount > 0) {
        --m_stallCount;
        m_handshakes.append(handshake);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        return false; // held open without an answer
    }
    if (m_refuseCount > 0) {
        --m_refuseCount;
        return refuse(m_refuseStatus);
    }
    if (path != QLatin1String("/wsspro") && path != QLatin1String("/pro"))
        return refuse(404);
    if (!signatureValid(query))
        return refuse(401);
    handshake.accepted = true;
    m_handshakes.append(handshake);
    return true;
}

// The signature is the MD5, in lower-case hex, of the query up to "&signature=" followed by
// "&user_access_token=" and the token. The token itself is not sent, so each access token the user
// holds is tried in turn.
bool StandinRoom::signatureValid(const QString &query) const
{
    const qsizetype at = query.indexOf(QLatin1String("&signature="));
    if (at < 0)
        return false;
    const QString signedPart = query.left(at);
    // 11 is the length of "&signature=". Everything behind it counts as the signature, so it has
    // to be the last item of the query.
    const QString signature = query.mid(at + 11);
    const QUrlQuery items(signedPart);
    const qint64 timestamp = items.queryItemValue(QStringLiteral("timestamp")).toLongLong();
    // The offset moves the server's idea of now, so that a client with a wrong clock can be played
    // through.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + m_clockOffset;
    // With the window at 300, a difference of exactly 300 seconds passes and 301 does not. A
    // missing timestamp reads as 0 and fails.
    if (qAbs(timestamp - now) > kTimestampWindowSecs)
        return false;
    for (const QString &token : m_standin.accessTokensOf(items.queryItemValue(QStringLiteral("uasid")))) {
        const QByteArray expected = QCryptographicHash::hash(
            (signedPart + QStringLiteral("&user_access_token=") + token).toUtf8(), QCryptographicHash::Md5);
        if (expected.toHex() == signature.toLatin1())
            return true;
    }
    return false;
}

void StandinRoom::onNewConnection()
{
    QWebSocketServer *server = m_standin.http().webSocketServer();
    // Drains the queue, as several connections may be waiting by the time the signal is handled.
    while (QWebSocket *socket = server->nextPendingConnection()) {
        const QUrlQuery query(socket->requestUrl());
        Member member;
        member.socket = socket;
        member.uasid = query.queryItemValue(QStringLiteral("uasid"));
        member.platform = query.queryItemValue(QStringLiteral("platform"));
        // Grows with every connection and gives membersOf its order; the hash itself has none that
        // can be relied on.
        member.serial = ++m_nextSerial;
        m_members.insert(socket, member);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onText(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        emit memberConnected(member.uasid);
    }
}

// Turns one frame into a recorded Frame and, when it is a JSON object, into an action. Role checks
// are on for frames that come from the network.
void StandinRoom::onText(QWebSocket *socket, const QString &text)
{
    auto it = m_members.find(socket);
    if (it == m_members.end())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Recorded before the object test, so pings and malformed text show up in the frame list too,
    // with an empty object beside the raw text.
    recordFrame({it->uasid, doc.object(), text});
    if (!doc.isObject())
        return; // "ping" and anything else that is not a message
    const QString action = doc.object().value(QStringLiteral("action")).toString();
    handle(*it, doc.object(), true);
    // Looked up again by socket instead of through the iterator, which a change to m_members
    // during handle would leave invalid.
    emit frameReceived(m_members.value(socket).uasid, action);
}

void StandinRoom::onDisconnected(QWebSocket *socket)
{
    // Taken out first, so that the broadcasts below no longer reach this connection and membersOf
    // counts only those who remain.
    const Member member = m_members.take(socket);
    socket->deleteLater();
    // A connection that never joined has no room to tell and leaves without an announcement.
    if (member.joined) {
        Room &room = m_rooms[member.roomId];
        leaveStage(member, room);
        // The stage state stays with the room: a member whose connection dropped comes back in it.
        broadcast(member.roomId, envelope(200, QStringLiteral("room_member_offline"), member.uasid,
                                          {{QStringLiteral("room_member_offline"),
                                            QJsonObject{{QStringLiteral("uasid"), idValue(member.uasid)},
                                                        {QStringLiteral("platform"), member.platform}}}}));
        // The last member out frees the room with its history.
        if (membersOf(member.roomId).isEmpty())
            m_rooms.remove(member.roomId);
    }
    emit memberDisconnected(member.uasid);
}

// ---- room actions ---------------------------------------------------------------------------------------------------

void StandinRoom::handle(Member &member, const QJsonObject &frame, bool checkRoles)
{
    const QString action = frame.value(QStringLiteral("action")).toString();
    const QJsonObject params = frame.value(QStringLiteral("params")).toObject();
    QString roomId = text(frame.value(QStringLiteral("room_id")));
    // A frame may leave out room_id once its sender has joined.
    if (roomId.isEmpty())
        roomId = member.roomId;
    const QString self = member.uasid;
    const Role role = checkRoles ? roleOf(roomId, self) : Role::Admin;
    const bool admin = role == Role::Admin;
    const QString target = text(params.value(QStringLiteral("target")));
    // Makes an empty room when there is none yet, as on the first join or after reset().
    Room &room = m_rooms[roomId];

    auto reply = [&](const QJsonObject &data) { sendTo(member, envelope(200, action, self, data)); };
    auto toRoom = [&](const QJsonObject &data) { broadcast(roomId, envelope(200, action, self, data)); };
    auto refuse = [&] { sendTo(member, envelope(403, action, self, {}, QStringLiteral("没有权限"))); };
    // Stage states as the branches below set them: grab_mic stores 2, hold_mic 3, invite_mic 4,
    // and joining or any of the cancels gives 1.
    auto listOf = [&](int state) {
        QStringList ids; // by id, so that every run lists them alike
        for (auto it = room.stage.constBegin(); it != room.stage.constEnd(); ++it)
            if (it.value() == state)
                ids.append(it.key());
        // Sorted as text, so "10" comes before "9"; what counts is that the order is the same each
        // time.
        ids.sort();
        QJsonArray list;
        for (const QString &id : std::as_const(ids))
            list.append(QJsonObject{{QStringLiteral("uasid"), idValue(id)}, {QStringLiteral("timestamp"), QString()}});
        return list;
    };

    if (action == QLatin1String("join_room")) {
        // An ignored join gets no answer at all, so the client has to run into its own timeout.
        // The member stays outside the room.
        if (m_ignoreJoinCount > 0) {
            --m_ignoreJoinCount;
            return;
        }
        // Looked at only when the join was not ignored. The member is told the configured code and
        // is not joined, so a later join_room starts afresh.
        if (m_failJoinCount > 0) {
            sendTo(member, envelope(m_failJoinCode, action, self, {}, m_failJoinMessage));
            --m_failJoinCount;
            return;
        }
        // Set before memberInfo and membersOf are called, as both go by the member's room.
        member.roomId = roomId;
        member.joined = true;
        // Only a first join sets state 1. Someone who reconnects while holding the microphone
        // keeps state 3, and the answer below reports it.
        if (!room.stage.contains(self))
            room.stage.insert(self, 1);
        QJsonArray present;
        // The joining member is already in membersOf at this point and is left out of the list; it
        // gets its own entry apart.
        for (Member *other : membersOf(roomId))
            if (other != &member)
                present.append(memberInfo(*other));
        reply(
            {{QStringLiteral("room_member_info"), memberInfo(member)}, {QStringLiteral("room_member_list"), present}});
        // The others get the same action name with room_member_join as data, which is how a client
        // tells somebody else's join from the answer to its own.
        broadcast(roomId, envelope(200, action, self, {{QStringLiteral("room_member_join"), memberInfo(member)}}),
                  &member);
    } else if (action == QLatin1String("grab_mic") || action == QLatin1String("grab_mic_cancel")) {
        const bool raise = action == QLatin1String("grab_mic");
        // Anybody may raise or lower their own hand; no role is needed.
        room.stage.insert(self, raise ? 2 : 1);
        // The keys follow the action: grab_mic gives grab_mic_success and grab_mic_member,
        // cancelling gives grab_mic_cancel_success and grab_mic_cancel_member.
        const QString prefix = raise ? QStringLiteral("grab_mic_") : QStringLiteral("grab_mic_cancel_");
        toRoom(
            {{prefix + QStringLiteral("success"), idValue(self)}, {prefix + QStringLiteral("member"), idValue(self)}});
    } else if (action == QLatin1String("grab_mic_members")) {
        reply({{action, listOf(2)}});
    } else if (action == QLatin1String("invite_mic_members")) {
        reply({{action, listOf(4)}});
    } else if (action == QLatin1String("hold_mic_members")) {
        reply({{action, listOf(3)}});
    } else if (action == QLatin1String("invite_mic") || action == QLatin1String("invite_mic_cancel")
               || action == QLatin1String("hold_mic") || action == QLatin1String("hold_mic_suspend")) {
        // These four change somebody else's state, so they need both an admin and a target.
        if (!admin || target.isEmpty())
            return refuse();
        if (action == QLatin1String("invite_mic")) {
            room.stage.insert(target, 4);
            // handlePeer lets a member answer with command 2051 or 2052 only while this entry
            // exists. Cancelling the invitation or granting the microphone removes it.
            room.invitedBy.insert(target, self);
            toRoom({{QStringLiteral("invite_mic_success"), idValue(target)}});
        } else if (action == QLatin1String("invite_mic_cancel")) {
            room.stage.insert(target, 1);
            room.invitedBy.remove(target);
            toRoom({{QStringLiteral("invite_mic_cancel_success"), idValue(target)}});
        } else if (action == QLatin1String("hold_mic")) {
            room.stage.insert(target, 3);
            room.invitedBy.remove(target);
            toRoom({{QStringLiteral("hold_mic_success"), idValue(target)},
                    {QStringLiteral("hold_mic_granted"), idValue(target)}});
        } else {
            room.stage.insert(target, 1);
            toRoom({{QStringLiteral("hold_mic_suspend_success"), idValue(target)}});
        }
    } else if (action == QLatin1String("hold_mic_cancel")) {
        room.stage.insert(self, 1);
        // When the one stepping down is the presenter, the room gets the reset layout first and
        // the notice about the microphone after it.
        leaveStage(member, room);
        toRoom({{QStringLiteral("hold_mic_cancel_member"), idValue(self)}});
    } else if (action == QLatin1String("hold_mic_recovery") || action == QLatin1String("push_share_sync")
               || action == QLatin1String("push_share_cancel")) {
        reply({});
    } else if (action == QLatin1String("push_speaker_sync")) {
        if (!admin || target.isEmpty())
            return refuse();
        // Only passed on; the room keeps no record of it, so members who join later are not told.
        toRoom({{QStringLiteral("speaker_member"),
                 QJsonObject{{QStringLiteral("target"), idValue(target)},
                             {QStringLiteral("role"), params.value(QStringLiteral("role"))}}}});
    } else if (action == QLatin1String("push_live_status")) {
        const QJsonObject device = params.value(QStringLiteral("device_info")).toObject();
        // Kept with the connection so that memberInfo can name the devices to members who join
        // later.
        member.micName = device.value(QStringLiteral("mic_in_use")).toString();
        member.camName = device.value(QStringLiteral("cam_in_use")).toString();
        toRoom({{QStringLiteral("push_live_status_data"), QJsonObject{{QStringLiteral("device_info"), device}}}});
    } else if (action == QLatin1String("push_message_text")) {
        const std::optional<QJsonObject> user = m_standin.user(self);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QJsonObject chat{
            {QStringLiteral("id"), static_cast<double>(room.nextChatId++)},
            {QStringLiteral("uasid"), idValue(self)},
            {QStringLiteral("nickname"), user ? user->value(QStringLiteral("nickname")) : QJsonValue()},
            {QStringLiteral("avatar"), user ? QJsonValue(m_standin.avatarAddress(*user)) : QJsonValue()},
            {QStringLiteral("content"), params.value(QStringLiteral("message")).toString()},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now}};
        // Trimmed in bulk: the list grows to twice kKeptChat and is then cut to the newest
        // kKeptChat, so the cost of moving entries is not paid on every message.
        if (room.chat.size() >= 2 * kKeptChat)
            room.chat.remove(0, room.chat.size() - kKeptChat); // older pages are no longer served
        room.chat.append(chat);
        toRoom({{QStringLiteral("chat_message"), chat}});
    } else if (action == QLatin1String("pull_history_message")) {
        // Newest page by default; with reverse "1" the page older than first_detail_id. Oldest first.
        qsizetype end = room.chat.size();
        // With messages 1 to 50 kept, the default gives 31 to 50; reverse "1" with first_detail_id
        // 31 stops at index 30 and gives 11 to 30. Without first_detail_id the reverse page is
        // empty.
        if (params.value(QStringLiteral("reverse")).toString() == QLatin1String("1")) {
            const qint64 first = text(params.value(QStringLiteral("first_detail_id"))).toLongLong();
            end = 0;
            // Relies on the chat being in ascending id order, which appending with nextChatId
            // keeps.
            while (end < room.chat.size()
                   && static_cast<qint64>(room.chat.at(end)[QStringLiteral("id")].toDouble()) < first)
                ++end;
        }
        QJsonArray page;
        for (qsizetype i = qMax<qsizetype>(0, end - kHistoryPage); i < end; ++i)
            page.append(room.chat.at(i));
        reply({{QStringLiteral("chat_message_list"), page}});
    } else if (action == QLatin1String("push_layout_sync")) {
        const QString layout =
            params.value(QStringLiteral("raw")).toObject().value(QStringLiteral("layout")).toString();
        const bool quiz = layout.startsWith(QLatin1String("livequestion"));
        // Speakers may change the layout, but layouts whose name starts with "livequestion" are
        // for admins.
        if (role == Role::Member || (quiz && !admin))
            return refuse();
        room.layout = params.value(QStringLiteral("raw")).toObject();
        // Runs before the presenter is read, so a rewritten layout also decides who presents and
        // is what everyone receives and later pulls.
        if (m_layoutRewrite)
            room.layout = m_layoutRewrite(room.layout);
        // A layout that names no speaker leaves this empty, and then no member passes the
        // presenter test of push_media_sync.
        room.presenter =
            text(room.layout.value(QStringLiteral("ppt_folder_speak")).toObject().value(QStringLiteral("speak_id")));
        // Replaced with every push: without auto_reset set to the string "true", the reset layout
        // of an earlier presentation is forgotten and leaveStage has nothing to restore.
        room.resetLayout = params.value(QStringLiteral("auto_reset")).toString() == QLatin1String("true")
                               ? params.value(QStringLiteral("reset")).toObject()
                               : QJsonObject();
        toRoom({{QStringLiteral("layout_sync_data"), room.layout}});
    } else if (action == QLatin1String("pull_layout_sync")) {
        // Lets a member who joined late catch up; an empty object when no layout was pushed yet.
        reply({{QStringLiteral("layout_sync_data"), room.layout}});
    } else if (action == QLatin1String("push_media_sync")) {
        // Tied to the person presenting and not to a role: an admin who is not the presenter is
        // refused as well.
        if (checkRoles && !sameId(self, room.presenter))
            return refuse();
        room.media = params.value(QStringLiteral("raw")).toObject();
        toRoom({{QStringLiteral("media_sync_data"), room.media}});
    } else if (action == QLatin1String("pull_media_sync")) {
        reply({{QStringLiteral("media_sync_data"), room.media}});
    } else if (action == QLatin1String("pull_live_survey_statistics")) {
        if (!admin)
            return refuse();
        const QString surveyId = text(params.value(QStringLiteral("survey_id")));
        // The ids go back in the JSON type they came in, while the lookup uses their text form.
        reply({{QStringLiteral("survey_id"), params.value(QStringLiteral("survey_id"))},
               {QStringLiteral("question_id"), params.value(QStringLiteral("question_id"))},
               {QStringLiteral("statistics"),
                surveyStatistics(m_standin, surveyId, text(params.value(QStringLiteral("question_id"))))}});
    } else if (action == QLatin1String("send_to_room_member") || action == QLatin1String("send_to_all_room_member")) {
        handlePeer(member, params, action == QLatin1String("send_to_all_room_member"), checkRoles);
    }
}

// Passes a raw message between members without storing it. Permission depends on the command
// number in raw. The sender hears back only when refused, or as one of the recipients.
void StandinRoom::handlePeer(Member &member, const QJsonObject &params, bool toAll, bool checkRoles)
{
    const QString action = toAll ? QStringLiteral("send_to_all_room_member") : QStringLiteral("send_to_room_member");
    const QJsonObject raw = params.value(QStringLiteral("raw")).toObject();
    const int cmd = raw.value(QStringLiteral("cmd")).toInt();
    Room &room = m_rooms[member.roomId];
    if (checkRoles) {
        const bool admin = roleOf(member.roomId, member.uasid) == Role::Admin;
        // 3006 to a single member is open to everyone, the same command to the whole room is not.
        const bool needsAdmin = kAdminPeerCommands.contains(cmd) || (toAll && cmd == 3006);
        // These two answer an invitation, so they are accepted only from a member with an
        // invitedBy entry, whatever the role.
        const bool answer = cmd == 2051 || cmd == 2052;
        if ((needsAdmin && !admin) || (answer && !room.invitedBy.contains(member.uasid))) {
            sendTo(member, envelope(403, action, member.uasid, {}, QStringLiteral("没有权限")));
            return;
        }
    }
    const QJsonObject message = envelope(200, action, member.uasid, {{QStringLiteral("raw"), raw}});
    if (toAll) {
        broadcast(member.roomId, message);
        return;
    }
    // target is a list here, unlike the single id the stage actions take; a value that is not an
    // array reaches nobody.
    for (const QJsonValue &target : params.value(QStringLiteral("target")).toArray())
        for (Member *to : membersOf(member.roomId, text(target)))
            sendTo(*to, message);
}

// Called when a member disconnects or gives up the microphone. Does nothing unless that member
// presents and a reset layout was stored; otherwise layout and presenter stay as they are, so a
// presenter who comes back can go on.
void StandinRoom::leaveStage(const Member &member, Room &room)
{
    // A presenter who leaves puts the room back to the layout the presentation asked for.
    if (room.presenter.isEmpty() || !sameId(room.presenter, member.uasid) || room.resetLayout.isEmpty())
        return;
    room.layout = room.resetLayout;
    // Cleared together with the presenter, so a second call for the same presentation changes
    // nothing.
    room.resetLayout = {};
    room.presenter.clear();
    broadcast(member.roomId, envelope(200, QStringLiteral("push_layout_sync"), member.uasid,
                                      {{QStringLiteral("layout_sync_data"), room.layout}}));
}

// ---- helpers --------------------------------------------------------------------------------------------------------

StandinRoom::Role StandinRoom::roleOf(const QString &roomId, const QString &uasid) const
{
    for (const QJsonValue &live : m_standin.lives()) {
        if (text(live[QStringLiteral("room_id")]) != roomId)
            continue;
        auto listed = [&](const char *key) {
            for (const QJsonValue &id : live[QLatin1String(key)].toArray())
                if (sameId(text(id), uasid))
                    return true;
            return false;
        };
        // Tested before the speakers, so someone in both lists of a live is an admin.
        if (listed("hosts") || listed("comperes"))
            return Role::Admin;
        if (listed("speakers"))
            return Role::Speaker;
    }
    return Role::Member;
}

QJsonObject StandinRoom::memberInfo(const Member &member) const
{
    const std::optional<QJsonObject> user = m_standin.user(member.uasid);
    const bool admin = roleOf(member.roomId, member.uasid) == Role::Admin;
    // Found without operator[], so that describing a member never makes a room. Without a room or
    // a stored state the stage is 1.
    const auto room = m_rooms.constFind(member.roomId);
    const int stage = room == m_rooms.constEnd() ? 1 : room->stage.value(member.uasid, 1);
    return {{QStringLiteral("uasid"), idValue(member.uasid)},
            {QStringLiteral("nickname"), user ? user->value(QStringLiteral("nickname")) : QJsonValue(QString())},
            {QStringLiteral("avatar"), user ? m_standin.avatarAddress(*user) : QString()},
            {QStringLiteral("platform"), member.platform},
            {QStringLiteral("is_admin"), admin ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("mic_name"), member.micName},
            {QStringLiteral("cam_name"), member.camName},
            {QStringLiteral("interactStatus"), stage}};
}

// The joined members of a room, or with a uasid only that user's connections, which can be
// several. The pointers lead into m_members and must not be kept beyond a connect or disconnect.
QList<StandinRoom::Member *> StandinRoom::membersOf(const QString &roomId, const QString &uasid)
{
    QList<Member *> out;
    for (Member &m : m_members)
        if (m.joined && m.roomId == roomId && (uasid.isEmpty() || sameId(m.uasid, uasid)))
            out.append(&m);
    // In the order they connected, so that every run lists a room's members alike.
    std::sort(out.begin(), out.end(), [](const Member *a, const Member *b) { return a->serial < b->serial; });
    return out;
}

// Compares uasid as exact text, unlike membersOf. An empty action returns all of the user's kept
// frames, including those that were not JSON.
QList<StandinRoom::Frame> StandinRoom::framesOf(const QString &uasid, const QString &action) const
{
    QList<Frame> out;
    for (const Frame &f : m_frames)
        if (f.uasid == uasid && (action.isEmpty() || f.object.value(QStringLiteral("action")).toString() == action))
            out.append(f);
    return out;
}

// Counts open connections whether or not they have joined a room.
int StandinRoom::connectionCount(const QString &uasid) const
{
    int count = 0;
    for (const Member &m : m_members)
        count += m.uasid == uasid ? 1 : 0;
    return count;
}

QJsonObject StandinRoom::storedLayout(const QString &roomId) const
{
    // value() hands back a default Room for an unknown id, so this gives an empty object and adds
    // no room.
    return m_rooms.value(roomId).layout;
}

namespace {
QString messageText(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}
} // namespace

void StandinRoom::sendTo(const Member &member, const QJsonObject &message)
{
    // The phantom member of injectAs has no socket; what is meant for it is dropped here.
    if (member.socket)
        member.socket->sendTextMessage(messageText(message));
}

// except is compared by address, so it has to be the Member held in m_members; a copy of it would
// exclude nobody.
void StandinRoom::broadcast(const QString &roomId, const QJsonObject &message, const Member *except)
{
    // Written once for the whole room, not once per recipient.
    const QString text = messageText(message);
    for (Member *m : membersOf(roomId))
        if (m != except && m->socket)
            m->socket->sendTextMessage(text);
}

void StandinRoom::recordFrame(Frame frame)
{
    // Same bulk trimming as for the chat: between kKeptFrames and twice that many frames are held
    // once the list has filled up.
    if (m_frames.size() >= 2 * kKeptFrames)
        m_frames.remove(0, m_frames.size() - kKeptFrames);
    m_frames.append(std::move(frame));
}

// The frame shape shared by answers and broadcasts. from_id is the member who caused it, not the
// recipient, and code 200 marks success.
QJsonObject StandinRoom::envelope(int code, const QString &action, const QString &fromId, const QJsonObject &data,
                                  const QString &message)
{
    return {{QStringLiteral("code"), code},
            {QStringLiteral("action"), action},
            {QStringLiteral("from_id"), idValue(fromId)},
            {QStringLiteral("data"), data},
            {QStringLiteral("message"), message}};
}

// ---- controls -------------------------------------------------------------------------------------------------------

void StandinRoom::kick(const QString &uasid, const QString &message)
{
    // Sends the notice on each of the user's connections and leaves them open; closing is up to
    // the client, or to drop and close.
    for (const Member &m : std::as_const(m_members))
        if (m.uasid == uasid)
            sendTo(m, envelope(301, QStringLiteral("kick"), uasid, {}, message));
}

void StandinRoom::drop(const QString &uasid)
{
    // Loops over a copy of the members, since abort() can lead straight into onDisconnected, which
    // removes the entry from m_members. The client sees the connection break without a close
    // frame.
    for (const Member &m : m_members.values())
        if (m.uasid == uasid)
            m.socket->abort();
}

void StandinRoom::close(const QString &uasid, int code, const QString &reason)
{
    for (const Member &m : m_members.values())
        if (m.uasid == uasid)
            m.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void StandinRoom::refuseNextHandshakes(int count, int status)
{
    // Replaces what was left of an earlier call and does not add to it.
    m_refuseCount = count;
    m_refuseStatus = status;
}

void StandinRoom::stallNextHandshakes(int count)
{
    m_stallCount = count;
}

void StandinRoom::failNextJoin(int code, const QString &message, int count)
{
    m_failJoinCode = code;
    m_failJoinMessage = message;
    // Code 0 switches the failure off, whatever the count.
    m_failJoinCount = code != 0 ? count : 0;
}

// Runs a frame with role checks off, so it can do what the user's own role would not allow. It
// goes straight to handle: it is not recorded among the frames and frameReceived is not emitted.
void StandinRoom::injectAs(const QString &uasid, const QJsonObject &frame)
{
    for (Member &m : m_members) {
        if (m.uasid == uasid && m.joined) {
            handle(m, frame, false);
            // Stops at the first joined connection, so a user connected twice acts once; it also
            // means the loop never goes on after handle has run.
            return;
        }
    }
    Member phantom; // a member that is not connected: its own replies go nowhere
    phantom.uasid = uasid;
    phantom.platform = QStringLiteral("osx");
    // handlePeer and memberInfo go by the member's room and not the frame's, so it must be set
    // here. The phantom is not in m_members, so no member list shows it and it never goes offline.
    phantom.roomId = text(frame.value(QStringLiteral("room_id")));
    phantom.joined = true;
    handle(phantom, frame, false);
}

// Sends the bytes as they are, with no envelope, to every connection of the user, joined or not,
// so that a client can be tried with malformed input.
void StandinRoom::sendRaw(const QString &uasid, const QByteArray &frame, bool binary)
{
    for (const Member &m : std::as_const(m_members)) {
        if (m.uasid != uasid)
            continue;
        if (binary)
            m.socket->sendBinaryMessage(frame);
        else
            m.socket->sendTextMessage(QString::fromUtf8(frame));
    }
}

// Connections stay open and members stay joined; their rooms come back empty on the next action.
// The refusal status and the join failure message may stay, since they are read only while their
// counts are above zero.
void StandinRoom::reset()
{
    m_rooms.clear();
    m_frames.clear();
    m_handshakes.clear();
    m_refuseCount = 0;
    m_stallCount = 0;
    m_failJoinCode = 0;
    m_failJoinCount = 0;
    m_ignoreJoinCount = 0;
    m_clockOffset = 0;
    m_layoutRewrite = nullptr;
}

void StandinRoom::registerAdminRoutes()
{
    HttpServer &http = m_standin.http();
    auto param = [](const Request &r, const char *name) { return r.param(QLatin1String(name)); };
    http.route(QStringLiteral("/__admin/room/kick"), [this, param](const Request &r) {
        kick(param(r, "uasid"), param(r, "message"));
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/drop"), [this, param](const Request &r) {
        drop(param(r, "uasid"));
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/close"), [this, param](const Request &r) {
        // Without a code the connection closes with 1000, the normal closure.
        close(param(r, "uasid"), r.has(QStringLiteral("code")) ? param(r, "code").toInt() : 1000, param(r, "reason"));
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/refuse"), [this, param](const Request &r) {
        // A missing or unreadable count parses as 0 and is raised to 1, so the plain call refuses
        // one handshake; the status then defaults to 403.
        refuseNextHandshakes(qMax(1, param(r, "count").toInt()),
                             r.has(QStringLiteral("status")) ? param(r, "status").toInt() : 403);
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/stall"), [this, param](const Request &r) {
        stallNextHandshakes(qMax(1, param(r, "count").toInt()));
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/fail_join"), [this, param](const Request &r) {
        // Called without a code this passes 0, which clears a pending failure.
        failNextJoin(param(r, "code").toInt(), param(r, "message"));
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/ignore_join"), [this, param](const Request &r) {
        ignoreNextJoins(qMax(1, param(r, "count").toInt()));
        return Standin::ok();
    });
    // inject?to=<uasid>&frame=<text>[&binary=1]: a raw frame to a member.
    http.route(QStringLiteral("/__admin/room/inject"), [this, param](const Request &r) {
        sendRaw(param(r, "to"), param(r, "frame").toUtf8(), param(r, "binary") == QLatin1String("1"));
        return Standin::ok();
    });
    // inject_as?from=<uasid>&frame=<client message JSON>: handled as if that member had sent it.
    http.route(QStringLiteral("/__admin/room/inject_as"), [this, param](const Request &r) {
        const QJsonDocument doc = QJsonDocument::fromJson(param(r, "frame").toUtf8());
        // handle works on an object only, so anything else is turned away here; the inject route
        // takes any text.
        if (!doc.isObject())
            return Standin::error(400, QStringLiteral("frame must be a JSON object"));
        injectAs(param(r, "from"), doc.object());
        return Standin::ok();
    });
    http.route(QStringLiteral("/__admin/room/frames"), [this](const Request &) {
        QJsonArray list;
        // Lists the raw text and not the parsed object, which is empty for frames that were not
        // JSON.
        for (const Frame &f : std::as_const(m_frames))
            list.append(QJsonObject{{QStringLiteral("uasid"), f.uasid}, {QStringLiteral("text"), f.text}});
        return Standin::ok(list);
    });
    http.route(QStringLiteral("/__admin/room/reset"), [this](const Request &) {
        reset();
        return Standin::ok();
    });
}

} // namespace standin
