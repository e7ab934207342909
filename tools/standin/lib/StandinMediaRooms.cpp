// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "StandinMediaRooms.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QWebSocket>

#include <memory>

namespace standin {

namespace {
const QString kPlugin = QStringLiteral("janus.plugin.videoroom");
constexpr int kKeepAliveMs = 25000;
constexpr int kRetryMs = 500;
constexpr qint64 kMaxMessageBytes = 1 << 20;
constexpr int kRoomExists = 427;

QByteArray randomSecret()
{
    QByteArray secret(32, Qt::Uninitialized);
    // The alphabet has 62 characters and bounded(62) stops at 61, so the terminating null is never
    // picked.
    for (char &c : secret)
        c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(62)];
    return secret;
}
} // namespace

MediaRooms::MediaRooms(TokenSource token, QObject *parent) : QObject(parent), m_token(std::move(token))
{
    m_keepAlive.setInterval(kKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_session)
            send({{QStringLiteral("janus"), QStringLiteral("keepalive")}});
    });
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &MediaRooms::connectServer);
}

MediaRooms::~MediaRooms()
{
    // Nobody is answered any more: the waiting requests go with the stand-in.
    m_rooms.clear();
    if (m_socket) {
        // Cut off first, so that the abort cannot call onDisconnected on an object being
        // destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QJsonObject MediaRooms::roomParameters()
{
    return {{QStringLiteral("publishers"), 64},
            {QStringLiteral("audiocodec"), QStringLiteral("opus")},
            {QStringLiteral("videocodec"), QStringLiteral("vp8,h264")},
            {QStringLiteral("notify_joining"), true}};
}

void MediaRooms::configure(const QUrl &server, const QByteArray &adminKey)
{
    m_server = server;
    m_adminKey = adminKey;
    // Another server knows none of the rooms: they are made there when asked for again.
    dropConnection();
    m_retry.stop();
    // Rooms with callers still waiting are kept, so those callers can be answered by the new
    // server.
    m_rooms.removeIf([](decltype(m_rooms)::iterator room) { return room->waiting.isEmpty(); });
    if (!m_rooms.isEmpty() && isEnabled())
        connectServer();
}

void MediaRooms::open(quint32 room, Done done)
{
    // done is called once: by the room's outcome or by the time limit, whichever comes first.
    auto pending = std::make_shared<Done>(std::move(done));
    auto answer = [pending](bool ok) {
        if (!*pending)
            return;
        Done d = std::move(*pending);
        *pending = {};
        d(ok);
    };
    if (!isEnabled() || isOpen(room)) {
        // Answered from the event loop, so done does not run before open() has returned: true for
        // a room already open, false when the service is not enabled.
        QTimer::singleShot(0, this, [answer, ok = isEnabled()] { answer(ok); });
        return;
    }
    m_rooms[room].waiting.append(answer);
    // The time limit answers only this caller. The room stays in m_rooms and its creation goes on,
    // so a later open() can still find it made.
    QTimer::singleShot(kOpenTimeoutMs, this, [answer] { answer(false); });
    // Without a handle nothing can be created yet; onConnected makes every room in m_rooms once it
    // has one. A second caller for a room being created just joins its waiting list.
    if (m_handle)
        createRoom(room);
    else
        connectServer();
}

void MediaRooms::connectServer()
{
    // A socket that is still connecting counts too, so repeated calls do not open a second
    // connection.
    if (m_socket || !isEnabled())
        return;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    connect(m_socket, &QWebSocket::connected, this, &MediaRooms::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &MediaRooms::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &MediaRooms::onText);
    QNetworkRequest request(m_server);
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    m_socket->open(request);
}

// Session first, then plugin handle, then rooms: each step needs the id from the reply before it.
// A reply without an id reads as 0 and ends the connection.
void MediaRooms::onConnected()
{
    send({{QStringLiteral("janus"), QStringLiteral("create")}}, [this](const QJsonObject &reply) {
        m_session = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInteger();
        if (!m_session) {
            m_socket->abort(); // refused: tried again like a server that is not there
            return;
        }
        m_keepAlive.start();
        send({{QStringLiteral("janus"), QStringLiteral("attach")}, {QStringLiteral("plugin"), kPlugin}},
             [this](const QJsonObject &attached) {
                 m_handle = attached.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInteger();
                 if (!m_handle) {
                     m_socket->abort();
                     return;
                 }
                 // Rooms asked for meanwhile, and after a restart of the server every room made before.
                 for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it)
                     createRoom(it.key());
             });
    });
}

void MediaRooms::dropConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // Deleted later because this can run inside one of the socket's own signals.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_session = 0;
    m_handle = 0;
    // Replies to the old connection's requests can no longer arrive. Callers of open() are not
    // lost with them, as they wait in their Room.
    m_pending.clear();
    m_keepAlive.stop();
    // Clearing creating lets createRoom ask again on the next connection; clearing open makes new
    // callers wait for that.
    for (Room &room : m_rooms)
        room.open = room.creating = false;
}

void MediaRooms::onDisconnected()
{
    // Must come before the retry: connectServer does nothing while m_socket is set.
    dropConnection();
    // Until the server answers again; with no room to make there is nothing to come back for.
    if (!m_rooms.isEmpty())
        m_retry.start();
}

void MediaRooms::createRoom(quint32 room)
{
    Room &r = m_rooms[room];
    if (r.creating || !m_handle)
        return;
    r.creating = true;
    // The secret is made once per entry and reused when the room is made again after a reconnect.
    if (r.secret.isEmpty())
        r.secret = randomSecret();
    QJsonObject body = roomParameters();
    body.insert(QStringLiteral("request"), QStringLiteral("create"));
    // QJsonValue has no constructor for quint32, and a bare one would be ambiguous.
    body.insert(QStringLiteral("room"), qint64(room));
    body.insert(QStringLiteral("admin_key"), QString::fromLatin1(m_adminKey));
    body.insert(QStringLiteral("secret"), QString::fromLatin1(r.secret));
    body.insert(QStringLiteral("is_private"), true);
    // Members come in with a token signed for this room only.
    body.insert(QStringLiteral("signed_tokens"), true);
    send({{QStringLiteral("janus"), QStringLiteral("message")},
          {QStringLiteral("handle_id"), m_handle},
          {QStringLiteral("body"), body}},
         [this, room](const QJsonObject &reply) {
             const QJsonObject data =
                 reply.value(QStringLiteral("plugindata")).toObject().value(QStringLiteral("data")).toObject();
             // A room that is already there was made with the admin key, so by this service before a restart.
             const bool ok = data.value(QStringLiteral("videoroom")).toString() == QLatin1String("created")
                             || data.value(QStringLiteral("error_code")).toInt() == kRoomExists;
             // Looked up with find, since operator[] would bring back a room forgotten in the
             // meantime.
             if (auto it = m_rooms.find(room); it != m_rooms.end())
                 it->creating = false;
             finish(room, ok);
         });
}

// Records the outcome and answers everyone waiting. After a failure the entry stays with open
// false, so the next open() or reconnect tries again.
void MediaRooms::finish(quint32 room, bool ok)
{
    auto it = m_rooms.find(room);
    if (it == m_rooms.end())
        return;
    it->open = ok;
    // The list is taken out before the calls, because a callback may call open() and change
    // m_rooms or the list.
    const QList<Done> waiting = std::exchange(it->waiting, {});
    for (const Done &done : waiting)
        done(ok);
}

// Adds what each request needs and keeps done until the reply with the same transaction arrives.
// Without a socket the request is dropped and done is not called.
void MediaRooms::send(QJsonObject request, std::function<void(const QJsonObject &)> done)
{
    if (!m_socket)
        return;
    const QString transaction = QString::number(m_nextTransaction++);
    request.insert(QStringLiteral("transaction"), transaction);
    // Asked for anew each time, because session tokens expire while the connection may last
    // longer.
    request.insert(QStringLiteral("token"), m_token());
    // The first request, which creates the session, has no id to send yet.
    if (m_session)
        request.insert(QStringLiteral("session_id"), m_session);
    if (done)
        m_pending.insert(transaction, std::move(done));
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

void MediaRooms::onText(const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString kind = message.value(QStringLiteral("janus")).toString();
    // An ack only confirms receipt. The result follows under the same transaction, so the pending
    // entry must stay.
    if (kind == QLatin1String("ack"))
        return;
    if (kind == QLatin1String("timeout")) {
        m_socket->abort(); // the session is gone: start again
        return;
    }
    // Text that is not a JSON object gives an empty transaction, which matches no entry, as the
    // keys are numbers.
    auto it = m_pending.find(message.value(QStringLiteral("transaction")).toString());
    if (it == m_pending.end())
        return;
    // Moved out and erased before the call: the callback may send another request or abort the
    // socket, which changes or clears m_pending while it runs.
    const auto done = std::move(it.value());
    m_pending.erase(it);
    done(message);
}

} // namespace standin
