// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/JanusConnection.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QWebSocket>

// Runs one Janus session over a WebSocket, turning JSON requests into callbacks and server
// messages into signals. open() connects the socket, sends "create", and emits ready() once the
// reply brings a session id; until then that id is 0, which is what "not ready" means here.
// Requests go out through send(), which numbers them and stores the callback under that number,
// and onText() finds it again when the answer comes. Whatever matches no stored callback is sorted
// by its kind and, for the kinds handled, emitted per handle. Teardown goes through dropSocket(),
// except when the socket disconnects by itself.
Q_LOGGING_CATEGORY(lcJanus, "velmora.av.janus")

namespace av {

namespace {
// Janus drops a session that stays silent past its timeout, 60 seconds by default, so two
// keepalives fit into that time.
constexpr int kKeepAliveMs = 25000;

bool allowedUrl(const QUrl &url)
{
    if (url.scheme() == QLatin1String("wss"))
        return true;
    // Plain WebSocket only to this machine.
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("ws") && !host.isNull() && host.isLoopback();
}
} // namespace

JanusConnection::JanusConnection(QObject *parent) : QObject(parent)
{
    m_keepAlive.setInterval(kKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_sessionId)
            send({{QStringLiteral("janus"), QStringLiteral("keepalive")}});
    });
}

JanusConnection::~JanusConnection()
{
    close();
}

void JanusConnection::open(const QUrl &url, const QString &token)
{
    // Comes before the new state is set: close() ends an earlier session while its token is still
    // in m_token, and it leaves m_closing true, which the next line must undo.
    close();
    m_closing = false;
    if (!allowedUrl(url)) {
        // Queued, so that the caller gets failed() from the event loop and not from inside its own
        // call to open().
        QMetaObject::invokeMethod(
            this, [this] { emit failed(0, QStringLiteral("room server address not allowed")); }, Qt::QueuedConnection);
        return;
    }
    m_token = token;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &JanusConnection::onText);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        send({{QStringLiteral("janus"), QStringLiteral("create")}}, [this](const QJsonObject &reply) {
            if (reply.value(QStringLiteral("janus")).toString() != QLatin1String("success")) {
                const QJsonObject error = reply.value(QStringLiteral("error")).toObject();
                fail(error.value(QStringLiteral("code")).toInt(), error.value(QStringLiteral("reason")).toString());
                return;
            }
            // Stored before ready() is emitted, because send() adds the session id to whatever the
            // slots request.
            m_sessionId = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInteger();
            m_keepAlive.start();
            emit ready();
        });
    });
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_closing)
            return;
        // Read before the id is zeroed: it tells a session that ended, lost(), from one that never
        // came to be, failed(). Callbacks still pending are dropped without being called.
        const bool wasReady = m_sessionId != 0;
        m_sessionId = 0;
        m_keepAlive.stop();
        m_pending.clear();
        if (wasReady)
            emit lost();
        else
            emit failed(0, QStringLiteral("room server unreachable"));
    });
    QNetworkRequest request(url);
    // Janus speaks its API only on WebSockets that ask for this subprotocol.
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    m_socket->open(request);
}

// Emits no signal and may be called repeatedly; without a live session only the local state is
// reset.
void JanusConnection::close()
{
    if (m_socket && m_sessionId && m_socket->state() == QAbstractSocket::ConnectedState)
        send({{QStringLiteral("janus"), QStringLiteral("destroy")}});
    dropSocket();
}

void JanusConnection::dropSocket()
{
    m_closing = true;
    m_keepAlive.stop();
    m_pending.clear();
    if (m_socket) {
        // Disconnected first, since abort() can emit disconnected() at once. Deletion is deferred
        // because this may run inside a signal of the same socket, as when "create" is refused.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_sessionId = 0;
}

void JanusConnection::fail(int code, const QString &reason)
{
    // The socket goes before the signal, so a slot may call open() straight away without its new
    // connection being torn down here.
    dropSocket();
    emit failed(code, reason);
}

// Returns the transaction number, or an empty string without a socket, in which case done is never
// called. Numbers keep counting across sessions: if the first "create" is "1" and an attach "2", a
// reopened connection starts with "3", so a late answer cannot match a newer request.
QString JanusConnection::send(QJsonObject request, Reply done)
{
    if (!m_socket)
        return {};
    const QString transaction = QString::number(m_nextTransaction++);
    request.insert(QStringLiteral("transaction"), transaction);
    if (!m_token.isEmpty())
        request.insert(QStringLiteral("token"), m_token);
    if (m_sessionId && !request.contains(QStringLiteral("session_id"))
        && request.value(QStringLiteral("janus")).toString() != QLatin1String("create"))
        request.insert(QStringLiteral("session_id"), m_sessionId);
    if (done)
        m_pending.insert(transaction, std::move(done));
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    return transaction;
}

void JanusConnection::attach(const QString &plugin, std::function<void(qint64)> done)
{
    send({{QStringLiteral("janus"), QStringLiteral("attach")}, {QStringLiteral("plugin"), plugin}},
         [done = std::move(done)](const QJsonObject &reply) {
             const bool ok = reply.value(QStringLiteral("janus")).toString() == QLatin1String("success");
             // 0 stands for no handle, and detach() ignores it.
             done(ok ? reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInteger() : 0);
         });
}

void JanusConnection::detach(qint64 handle)
{
    if (m_sessionId && handle)
        send({{QStringLiteral("janus"), QStringLiteral("detach")}, {QStringLiteral("handle_id"), handle}});
}

void JanusConnection::message(qint64 handle, const QJsonObject &body, const QJsonObject &jsep, Reply done)
{
    QJsonObject request{{QStringLiteral("janus"), QStringLiteral("message")},
                        {QStringLiteral("handle_id"), handle},
                        {QStringLiteral("body"), body}};
    if (!jsep.isEmpty())
        request.insert(QStringLiteral("jsep"), jsep);
    send(request, std::move(done));
}

void JanusConnection::trickle(qint64 handle, int mlineIndex, const QString &candidate)
{
    send({{QStringLiteral("janus"), QStringLiteral("trickle")},
          {QStringLiteral("handle_id"), handle},
          {QStringLiteral("candidate"),
           QJsonObject{{QStringLiteral("sdpMLineIndex"), mlineIndex}, {QStringLiteral("candidate"), candidate}}}});
}

void JanusConnection::trickleCompleted(qint64 handle)
{
    send({{QStringLiteral("janus"), QStringLiteral("trickle")},
          {QStringLiteral("handle_id"), handle},
          {QStringLiteral("candidate"), QJsonObject{{QStringLiteral("completed"), true}}}});
}

void JanusConnection::onText(const QString &text)
{
    // Text that is not a JSON object gives an empty one, whose kind matches nothing below, so it
    // is ignored.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString kind = message.value(QStringLiteral("janus")).toString();
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    const qint64 handle = message.value(QStringLiteral("sender")).toInteger();

    if (kind == QLatin1String("ack"))
        return; // the answer follows as an event of the same transaction
    if (!transaction.isEmpty()) {
        if (auto it = m_pending.find(transaction); it != m_pending.end()) {
            // Taken out before the call, as the callback may send further requests or close the
            // connection, both of which change m_pending. A later event of the same transaction
            // therefore goes to event().
            Reply done = std::move(it.value());
            m_pending.erase(it);
            QJsonObject reply = message;
            // A plugin's answer: hand over its data, keeping the description beside it.
            if (message.contains(QStringLiteral("plugindata"))) {
                reply = message.value(QStringLiteral("plugindata")).toObject().value(QStringLiteral("data")).toObject();
                if (message.contains(QStringLiteral("jsep")))
                    reply.insert(QStringLiteral("jsep"), message.value(QStringLiteral("jsep")));
            } else if (kind == QLatin1String("error") && !message.contains(QStringLiteral("data"))) {
                // Copies the code to the top level, so that callers can read error_code there
                // whether the plugin or the server refused.
                reply.insert(QStringLiteral("error_code"),
                             message.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")));
            }
            if (done)
                done(reply);
            return;
        }
    }
    if (kind == QLatin1String("event")) {
        emit event(handle,
                   message.value(QStringLiteral("plugindata")).toObject().value(QStringLiteral("data")).toObject(),
                   message.value(QStringLiteral("jsep")).toObject());
    } else if (kind == QLatin1String("trickle")) {
        const QJsonObject candidate = message.value(QStringLiteral("candidate")).toObject();
        // The end-of-candidates mark is dropped and gives no signal.
        if (!candidate.value(QStringLiteral("completed")).toBool())
            emit remoteCandidate(handle, candidate.value(QStringLiteral("sdpMLineIndex")).toInt(),
                                 candidate.value(QStringLiteral("candidate")).toString());
    } else if (kind == QLatin1String("webrtcup") || kind == QLatin1String("hangup") || kind == QLatin1String("media")
               || kind == QLatin1String("slowlink") || kind == QLatin1String("detached")) {
        emit handleState(handle, kind, message);
    } else if (kind == QLatin1String("timeout")) {
        // The server has already ended the session, so no "destroy" is sent. The state is reset
        // before lost(), which lets a slot reopen at once.
        dropSocket();
        emit lost();
    } else if (kind == QLatin1String("error") && transaction.isEmpty()) {
        qCWarning(lcJanus) << "room server error"
                           << message.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
    }
}

} // namespace av
