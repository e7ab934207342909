// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "JanusGate.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// Relays WebSocket text messages between each member and a private connection to the server,
// checking and rewriting the member's requests on the way. listen() makes one Link per accepted
// connection. There fromMember() either answers a request with a refusal or hands it to
// toServer(), which queues it until the server connection is up. fromServer() passes replies back
// and learns from them which user each new session belongs to, and fromMember() checks later
// requests against that table. When either side disconnects, the whole link ends.
constexpr qint64 kMaxMessageBytes = 1 << 20;
// Counted in characters of the token string and checked before any signature is computed.
constexpr qsizetype kMaxTokenLength = 2048;
// Requests a link holds while its server connection is not up; one more ends the link.
constexpr qsizetype kMaxQueued = 256;
const QString kProtocol = QStringLiteral("janus-protocol");
const QString kPlugin = QStringLiteral("janus.plugin.videoroom");

// The server's own error codes, so that clients read a refusal as they would the server's.
constexpr int kUnauthorized = 403;
constexpr int kInvalidJson = 454;
constexpr int kNoSuchSession = 458;
constexpr int kRoomUnauthorized = 433;

// A SHA-1 code is 20 bytes, so the Base64 text is 28 characters whatever the data.
QByteArray mac(const QByteArray &data, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha1).toBase64();
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// One member's connection and the gate's own connection to the server for it.
class JanusGate::Link : public QObject {
public:
    Link(JanusGate &gate, QWebSocket *member) : QObject(&gate), m_gate(gate), m_member(member)
    {
        // A pending socket comes as a child of the listener. Taking it over ties it to the link,
        // so it outlives the listener, which close() deletes first.
        m_member->setParent(this);
        // 1 << 20 is 1048576 bytes. Both sockets get the same limit for frames and for whole
        // messages, so neither side can make the gate buffer more than that for one message.
        m_member->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        m_member->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        m_server = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_server->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        m_server->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(m_member, &QWebSocket::textMessageReceived, this, &Link::fromMember);
        connect(m_member, &QWebSocket::disconnected, this, &Link::end);
        connect(m_server, &QWebSocket::textMessageReceived, this, &Link::fromServer);
        connect(m_server, &QWebSocket::disconnected, this, &Link::end);
        // Sends what the member asked for during the handshake, in the order it arrived. The queue
        // is emptied by the exchange, so nothing is sent twice.
        connect(m_server, &QWebSocket::connected, this, [this] {
            for (const QString &message : std::exchange(m_queue, {}))
                m_server->sendTextMessage(message);
        });
        QNetworkRequest request(m_gate.m_server);
        // The server is asked for the same subprotocol that listen() offers to the members.
        request.setRawHeader("Sec-WebSocket-Protocol", kProtocol.toLatin1());
        m_server->open(request);
    }

    ~Link() override
    {
        // The signals are cut before the sockets are aborted. Otherwise an abort could emit
        // disconnected and call end() on a link that is already being destroyed.
        m_member->disconnect(this);
        m_server->disconnect(this);
        m_member->abort();
        m_server->abort();
    }

    void end()
    {
        // Both sockets' disconnected signals and a full queue lead here, so a second call must do
        // nothing.
        if (m_ended)
            return;
        m_ended = true;
        m_member->disconnect(this);
        m_server->disconnect(this);
        // A member still connected gets a closing handshake; in any other state there is nobody to
        // take leave of, and the socket is just dropped.
        if (m_member->state() == QAbstractSocket::ConnectedState)
            m_member->close();
        else
            m_member->abort();
        m_server->abort();
        // Deferred because end() can run inside a signal of a socket the link owns; deleting at
        // once would destroy the sender while it is still emitting.
        deleteLater();
    }

private:
    void toServer(const QJsonObject &request)
    {
        // With 256 requests already waiting, the 257th ends the link instead of being dropped, as
        // a silent gap would leave the member waiting for an answer.
        if (m_server->state() == QAbstractSocket::ConnectedState)
            m_server->sendTextMessage(text(request));
        else if (m_queue.size() < kMaxQueued)
            m_queue.append(text(request));
        else
            end();
    }

    void refuse(const QJsonObject &request, int code, const QString &reason)
    {
        // The transaction is copied so that the client can match the refusal to its request. When
        // the request has none, as with the empty object passed for unreadable JSON, the value is
        // undefined and QJsonObject leaves the key out.
        QJsonObject reply{
            {QStringLiteral("janus"), QStringLiteral("error")},
            {QStringLiteral("transaction"), request.value(QStringLiteral("transaction"))},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("reason"), reason}}}};
        if (request.contains(QStringLiteral("session_id")))
            reply.insert(QStringLiteral("session_id"), request.value(QStringLiteral("session_id")));
        m_member->sendTextMessage(text(reply));
    }

    // A refusal of a room request, as the rooms' plugin answers one.
    void refuseInRoom(const QJsonObject &request, const QString &reason)
    {
        const QJsonObject data{{QStringLiteral("videoroom"), QStringLiteral("event")},
                               {QStringLiteral("error_code"), kRoomUnauthorized},
                               {QStringLiteral("error"), reason}};
        // The outer message is an ordinary event and the error sits inside the plugin data. The
        // member's handle_id goes back as sender, so the client can route it to the right handle.
        m_member->sendTextMessage(text({{QStringLiteral("janus"), QStringLiteral("event")},
                                        {QStringLiteral("session_id"), request.value(QStringLiteral("session_id"))},
                                        {QStringLiteral("transaction"), request.value(QStringLiteral("transaction"))},
                                        {QStringLiteral("sender"), request.value(QStringLiteral("handle_id"))},
                                        {QStringLiteral("plugindata"), QJsonObject{{QStringLiteral("plugin"), kPlugin},
                                                                                   {QStringLiteral("data"), data}}}}));
    }

    // Why the room request may not go on for this session's user; empty when it may. The rooms' plugin reads
    // request names and publisher types whatever their case.
    static QString roomRule(const QJsonObject &body, const QString &user)
    {
        // A missing or non-string value reads as an empty string and matches none of the names
        // below.
        const QString request = body.value(QStringLiteral("request")).toString().toLower();
        const bool join = request == QLatin1String("join") || request == QLatin1String("joinandconfigure");
        const QString ptype = body.value(QStringLiteral("ptype")).toString().toLower();
        // Any other type, a missing one included, counts as a publisher and so falls under the
        // stricter rules.
        const bool subscriber = ptype == QLatin1String("subscriber") || ptype == QLatin1String("listener");
        if (join && user.isEmpty())
            return QStringLiteral("this session's token names no user: it cannot join a room");
        const QString rule = QStringLiteral("user %1 joins a room only as c:%1 or s:%1").arg(user);
        if (join && !subscriber && body.contains(QStringLiteral("id")))
            return rule + QStringLiteral(", with an id the server picks");
        // A display is checked in any request that carries one, not just in a join, so a later
        // "configure" cannot rename a publisher. For user 7, a publisher's join without a display
        // is refused, "c:7" passes, "c:8" is refused, and a "configure" without a display passes.
        const bool namesItself = (join && !subscriber) || body.contains(QStringLiteral("display"));
        if (namesItself) {
            const QString display = body.value(QStringLiteral("display")).toString();
            if (display != QLatin1String("c:") + user && display != QLatin1String("s:") + user)
                return rule;
        }
        return {};
    }

    void fromMember(const QString &message)
    {
        // The order matters: the token yields the user, the session is compared with that user,
        // and the room rules come last, as they need both. Each refusal returns before anything
        // reaches the server.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            refuse({}, kInvalidJson, QStringLiteral("JSON object expected"));
            return;
        }
        QJsonObject request = document.object();
        const QString kind = request.value(QStringLiteral("janus")).toString().toLower();
        // These go on before the token is read and touch neither session table.
        if (kind == QLatin1String("info") || kind == QLatin1String("ping")) {
            toServer(request);
            return;
        }
        if (kind == QLatin1String("claim")) {
            refuse(request, kUnauthorized, QStringLiteral("a session is used on the connection that made it"));
            return;
        }
        const QString token = request.value(QStringLiteral("token")).toString();
        // The length is tested first, so an overlong token costs no HMAC and is treated like an
        // invalid one.
        const std::optional<Token> read =
            token.size() <= kMaxTokenLength ? readToken(token, m_gate.m_memberSecret) : std::nullopt;
        if (!read) {
            refuse(request, kUnauthorized, QStringLiteral("Unauthorized request (wrong or missing secret/token)"));
            return;
        }
        QString user = read->user;
        if (kind == QLatin1String("create")) {
            // The session id is not known until the server answers, so the user is kept under the
            // transaction for fromServer() to pick up.
            m_creating.insert(request.value(QStringLiteral("transaction")).toString(), user);
        } else if (request.contains(QStringLiteral("session_id"))) {
            // An id that is not an integer reads as 0. Only sessions made through this link are in
            // the table, so another connection's id is unknown here.
            const auto session = m_sessions.constFind(request.value(QStringLiteral("session_id")).toInteger());
            if (session == m_sessions.cend()) {
                refuse(request, kNoSuchSession, QStringLiteral("No such session"));
                return;
            }
            // Only the users are compared, not the tokens, which is why a renewed token still
            // works. A session made without a user likewise needs a token without one.
            if (*session != user) {
                refuse(request, kUnauthorized, QStringLiteral("the token was issued for another user"));
                return;
            }
        }
        // From here on the request carries the server's signature; the member's own would not be
        // accepted there.
        request.insert(QStringLiteral("token"), signAgain(token, m_gate.m_serverSecret));

        if (kind == QLatin1String("message")) {
            QJsonObject body = request.value(QStringLiteral("body")).toObject();
            // The user comes from the verified token, never from the body. A body that is not an
            // object reads as an empty one.
            if (const QString rule = roomRule(body, user); !rule.isEmpty()) {
                refuseInRoom(request, rule);
                return;
            }
            // The room token: this user's, signed again; any other is left as it is, for the server to refuse.
            const QString roomToken = body.value(QStringLiteral("token")).toString();
            if (!roomToken.isEmpty() && roomToken.size() <= kMaxTokenLength) {
                const std::optional<Token> room = readToken(roomToken, m_gate.m_memberSecret);
                if (room && room->user != user) {
                    refuseInRoom(request, QStringLiteral("the room token was issued for another user"));
                    return;
                }
                if (room) {
                    // body is a copy, so it has to be put back into the request for the new
                    // signature to be sent.
                    body.insert(QStringLiteral("token"), signAgain(roomToken, m_gate.m_serverSecret));
                    request.insert(QStringLiteral("body"), body);
                }
            }
        }
        toServer(request);
    }

    void fromServer(const QString &message)
    {
        // Replies are parsed only while a session is being made; otherwise they pass through
        // unread.
        if (!m_creating.isEmpty()) {
            const QJsonObject reply = QJsonDocument::fromJson(message.toUtf8()).object();
            const auto creating = m_creating.find(reply.value(QStringLiteral("transaction")).toString());
            if (creating != m_creating.end()) {
                // Only a success brings a session id, but the pending entry goes either way.
                if (reply.value(QStringLiteral("janus")).toString() == QLatin1String("success"))
                    m_sessions.insert(
                        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInteger(),
                        *creating);
                m_creating.erase(creating);
            }
        }
        // Sent after the session is recorded, so the member's next request, which may follow at
        // once, finds it in the table.
        m_member->sendTextMessage(message);
    }

    JanusGate &m_gate;
    QWebSocket *m_member;
    QWebSocket *m_server;
    QStringList m_queue;
    QHash<QString, QString> m_creating; // transaction of a session being made -> its user
    QHash<qint64, QString> m_sessions; // the sessions made on this connection -> their users
    bool m_ended = false;
};

JanusGate::JanusGate(QByteArray memberSecret, QByteArray serverSecret, QUrl server, QObject *parent)
    : QObject(parent), m_memberSecret(std::move(memberSecret)), m_serverSecret(std::move(serverSecret)),
      m_server(std::move(server))
{ }

// QObject's destructor deletes the children still left. That works because a Link's destructor
// uses only its own sockets, not the gate's members, which are gone by then.
JanusGate::~JanusGate() = default;

bool JanusGate::listen(quint16 port)
{
    // Makes a repeated call start afresh, without the old listener or its links.
    close();
    m_listener = new QWebSocketServer(QStringLiteral("velmora-janus-gate"), QWebSocketServer::NonSecureMode, this);
    m_listener->setSupportedSubprotocols({kProtocol});
    if (!m_listener->listen(QHostAddress::LocalHost, port)) {
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    // Read back from the listener because port 0 lets the system choose.
    m_port = m_listener->serverPort();
    // One signal may stand for several waiting connections, so the loop runs until none is left.
    // Each link is a child of the gate, which therefore owns it.
    connect(m_listener, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *member = m_listener->nextPendingConnection())
            new Link(*this, member);
    });
    return true;
}

void JanusGate::close()
{
    // The listener goes first, so no new link can appear while the others are deleted.
    delete m_listener;
    m_listener = nullptr;
    // What is left of the gate's children are the connections.
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

std::optional<JanusGate::Token> JanusGate::readToken(const QString &token, const QByteArray &secret)
{
    const QByteArray bytes = token.toUtf8();
    const qsizetype colon = bytes.lastIndexOf(':');
    // A colon at 0 means there is nothing signed, and -1 that there is no signature. An empty
    // secret is refused because anyone could compute its code.
    if (colon <= 0 || secret.isEmpty())
        return std::nullopt;
    const QByteArray data = bytes.left(colon);
    const QByteArray signature = bytes.mid(colon + 1);
    // Compared in full whatever the first difference, so the time taken tells nothing of the right signature.
    const QByteArray expected = mac(data, secret);
    if (signature.size() != expected.size())
        return std::nullopt;
    char difference = 0;
    // Any differing bit stays set in the result: 'A' (0x41) against 'C' (0x43) gives 2, and later
    // equal bytes add 0 without clearing it.
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= char(signature.at(i) ^ expected.at(i));
    if (difference != 0)
        return std::nullopt;

    // Fields are read only once the signature holds. In "1700000000,r,user=a%2Cb" the split gives
    // three fields, and decoding afterwards makes the user "a,b"; decoding first would cut the id
    // in two.
    const QByteArrayList fields = data.split(',');
    bool ok = false;
    Token read;
    read.expiry = fields.value(0).toLongLong(&ok);
    // A token is still good during the very second of its expiry. The realm must be present but is
    // not compared with anything here.
    if (!ok || fields.size() < 2 || read.expiry < QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    read.realm = fields.at(1);
    for (qsizetype i = 2; i < fields.size(); ++i) {
        const QByteArray &field = fields.at(i);
        if (field.startsWith("user="))
            read.user = QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(5)));
        else if (field.startsWith("room="))
            read.room = field.mid(5).toLongLong();
    }
    return read;
}

QString JanusGate::signAgain(const QString &token, const QByteArray &secret)
{
    // Only the part after the last colon is replaced, so expiry, user and room stay as issued.
    // Nothing is verified here: callers pass tokens that readToken() has accepted.
    const QByteArray data = token.toUtf8().left(token.toUtf8().lastIndexOf(':'));
    return QString::fromUtf8(data + ':' + mac(data, secret));
}
