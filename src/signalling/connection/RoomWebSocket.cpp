// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/connection/RoomWebSocket.h"

#include "core/settings/AppSettings.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>

#include <wslay/wslay.h>

#include <cstring>

namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

QString causeOfOwnClose(int code, qint64 maxMessageBytes)
{
    QString why;
    switch (code) {
    case WSLAY_CODE_INVALID_FRAME_PAYLOAD_DATA:
        why = QStringLiteral("a text message is not valid UTF-8");
        break;
    case WSLAY_CODE_MESSAGE_TOO_BIG:
        why = QStringLiteral("a message is larger than %1 bytes").arg(maxMessageBytes);
        break;
    case WSLAY_CODE_PROTOCOL_ERROR:
        why = QStringLiteral("a frame breaks the WebSocket protocol");
        break;
    default:
        why = QStringLiteral("what the server sent could not be read");
        break;
    }
    return QStringLiteral("closed by the client with code %1: %2").arg(code).arg(why);
}

// The comma-separated tokens of a header value, lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    QList<QByteArray> out;
    for (const QByteArray &token : value.split(','))
        out.append(token.trimmed().toLower());
    return out;
}

} // namespace

// wslay's callbacks: `user` is the connection.
struct WslayCallbacks {
    static ssize_t recv(wslay_event_context_ptr ctx, uint8_t *buf, size_t len, int, void *user)
    {
        auto *self = static_cast<RoomWebSocket *>(user);
        const qint64 got = self->m_socket->read(reinterpret_cast<char *>(buf), qint64(len));
        if (got <= 0) {
            wslay_event_set_error(ctx, got == 0 ? WSLAY_ERR_WOULDBLOCK : WSLAY_ERR_CALLBACK_FAILURE);
            return -1;
        }
        return ssize_t(got);
    }

    static ssize_t send(wslay_event_context_ptr ctx, const uint8_t *data, size_t len, int, void *user)
    {
        auto *self = static_cast<RoomWebSocket *>(user);
        // The socket buffers what the system does not take at once.
        const qint64 written = self->m_socket->write(reinterpret_cast<const char *>(data), qint64(len));
        if (written <= 0) {
            wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
            return -1;
        }
        return ssize_t(written);
    }

    static int genmask(wslay_event_context_ptr, uint8_t *buf, size_t len, void *)
    {
        for (size_t at = 0; at < len; at += sizeof(quint32)) {
            const quint32 random = QRandomGenerator::system()->generate();
            std::memcpy(buf + at, &random, qMin(sizeof(quint32), len - at));
        }
        return 0;
    }

    static void message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg *arg, void *user)
    {
        auto *self = static_cast<RoomWebSocket *>(user);
        const char *bytes = reinterpret_cast<const char *>(arg->msg);
        switch (arg->opcode) {
        case WSLAY_TEXT_FRAME:
        case WSLAY_BINARY_FRAME:
            self->m_received.append({arg->opcode == WSLAY_TEXT_FRAME, QByteArray(bytes, qsizetype(arg->msg_length))});
            break;
        case WSLAY_CONNECTION_CLOSE:
            // The payload is the code (two bytes) and the reason, which wslay has checked as UTF-8.
            if (arg->msg_length > 2)
                self->m_closeReason = QString::fromUtf8(bytes + 2, qsizetype(arg->msg_length - 2));
            break;
        default:
            break; // pings are answered by wslay
        }
    }
};

RoomWebSocket::RoomWebSocket(qint64 maxMessageBytes, QObject *parent)
    : QObject(parent), m_maxMessageBytes(maxMessageBytes)
{ }

RoomWebSocket::~RoomWebSocket()
{
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    if (m_ws)
        wslay_event_context_free(m_ws);
}

QByteArray RoomWebSocket::acceptFor(const QByteArray &key)
{
    return QCryptographicHash::hash(key + kAcceptGuid, QCryptographicHash::Sha1).toBase64();
}

void RoomWebSocket::open(const QUrl &url)
{
    if (m_state != State::Idle)
        return;
    m_url = url;
    m_state = State::Connecting;
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("wss");
    QString refusal;
    if (!url.isValid() || url.host().isEmpty() || (!tls && scheme != QLatin1String("ws")))
        refusal = QStringLiteral("not a WebSocket address");
    else if (!tls && !AppSettings::isLoopbackHost(url.host()))
        refusal = QStringLiteral("plain ws is used only on this machine");
    if (!refusal.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, refusal] { fail(refusal); }, Qt::QueuedConnection);
        return;
    }

    if (tls) {
        auto *socket = new QSslSocket(this);
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket = socket;
        connect(socket, &QSslSocket::encrypted, this, &RoomWebSocket::onTransportReady);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &RoomWebSocket::onTransportReady);
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &RoomWebSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RoomWebSocket::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &RoomWebSocket::onSocketDisconnected);
    // The verified name and the name sent in the TLS handshake are the URL's host.
    if (tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

bool RoomWebSocket::sendTextMessage(const QString &text)
{
    if (m_state != State::Open || !wslay_event_get_write_enabled(m_ws))
        return false;
    const QByteArray utf8 = text.toUtf8();
    wslay_event_msg message{WSLAY_TEXT_FRAME, reinterpret_cast<const uint8_t *>(utf8.constData()), size_t(utf8.size())};
    if (wslay_event_queue_msg(m_ws, &message) != 0) // copied by wslay
        return false;
    writePending();
    return true;
}

void RoomWebSocket::abort()
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void RoomWebSocket::onTransportReady()
{
    if (m_state != State::Connecting)
        return;
    m_state = State::Handshaking;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);

    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    m_key = QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toBase64();
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray host = m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host
                    + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
                    + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

void RoomWebSocket::onReadyRead()
{
    if (m_state == State::Handshaking && !readHandshake())
        return;
    if (m_state == State::Open)
        readFrames();
}

bool RoomWebSocket::readHandshake()
{
    while (m_socket->canReadLine()) {
        const QByteArray line = m_socket->readLine();
        m_headerBytes += line.size();
        if (m_headerBytes > kMaxResponseHeaderBytes) {
            fail(QStringLiteral("the answer to the upgrade is longer than %1 bytes").arg(kMaxResponseHeaderBytes));
            return false;
        }
        const QByteArray text = line.trimmed();
        if (!m_statusRead) {
            m_statusRead = true;
            const QList<QByteArray> parts = text.split(' ');
            if (!parts.value(0).startsWith("HTTP/1.") || parts.value(1) != "101") {
                const QByteArray status = parts.value(1).left(3);
                // A redirect is not followed: the room is reached only at the address that was signed.
                fail(QStringLiteral("the server answered the upgrade with HTTP status %1%2")
                         .arg(QString::fromLatin1(status),
                              status.startsWith('3') ? QStringLiteral(" (a redirect, not followed)") : QString()));
                return false;
            }
            continue;
        }
        if (text.isEmpty())
            return completeHandshake();
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0) {
            fail(QStringLiteral("the answer to the upgrade has a malformed header line"));
            return false;
        }
        const QByteArray name = text.left(colon).trimmed().toLower();
        const QByteArray value = text.mid(colon + 1).trimmed();
        QByteArray &stored = m_headers[name];
        stored = stored.isEmpty() ? value : stored + ", " + value;
    }
    if (m_headerBytes + m_socket->bytesAvailable() > kMaxResponseHeaderBytes)
        fail(QStringLiteral("the answer to the upgrade is longer than %1 bytes").arg(kMaxResponseHeaderBytes));
    return false;
}

bool RoomWebSocket::completeHandshake()
{
    QString fault;
    if (m_headers.value("upgrade").toLower() != "websocket")
        fault = QStringLiteral("no Upgrade: websocket");
    else if (!tokens(m_headers.value("connection")).contains("upgrade"))
        fault = QStringLiteral("no Connection: Upgrade");
    else if (m_headers.value("sec-websocket-accept") != acceptFor(m_key))
        fault = QStringLiteral("a wrong Sec-WebSocket-Accept");
    else if (!m_headers.value("sec-websocket-extensions").isEmpty())
        fault = QStringLiteral("an extension that was not asked for");
    else if (!m_headers.value("sec-websocket-protocol").isEmpty())
        fault = QStringLiteral("a subprotocol that was not asked for");
    m_headers.clear();
    if (!fault.isEmpty()) {
        fail(QStringLiteral("the server's answer to the upgrade has ") + fault);
        return false;
    }

    static const wslay_event_callbacks callbacks{
        &WslayCallbacks::recv,   &WslayCallbacks::send, &WslayCallbacks::genmask, nullptr, nullptr, nullptr,
        &WslayCallbacks::message};
    if (wslay_event_context_client_init(&m_ws, &callbacks, this) != 0) {
        m_ws = nullptr;
        fail(QStringLiteral("out of memory"));
        return false;
    }
    wslay_event_config_set_max_recv_msg_length(m_ws, quint64(m_maxMessageBytes));
    m_state = State::Open;
    const QPointer<RoomWebSocket> self(this);
    emit connected();
    return self && m_state == State::Open;
}

void RoomWebSocket::readFrames()
{
    while (m_state == State::Open && m_socket->bytesAvailable() > 0 && wslay_event_get_read_enabled(m_ws)) {
        const qint64 before = m_socket->bytesAvailable();
        // Reads what has come, in as many pieces as wslay asks for; a frame's header or payload may be incomplete.
        const int result = wslay_event_recv(m_ws);
        writePending(); // pongs, the answer to the server's close, or the client's own close
        if (!deliverReceived())
            return;
        if (result != 0) {
            shutDown(true);
            emit failed(QStringLiteral("the room stream could not be read (wslay error %1)").arg(result));
            return;
        }
        if (m_socket->bytesAvailable() == before)
            break;
    }
    if (m_state == State::Open && !wslay_event_get_read_enabled(m_ws))
        closedAfterFrames();
}

bool RoomWebSocket::deliverReceived()
{
    const QPointer<RoomWebSocket> self(this);
    while (!m_received.isEmpty()) {
        const Message message = m_received.takeFirst();
        if (message.text)
            emit textMessageReceived(QString::fromUtf8(message.payload));
        else
            emit binaryMessageReceived(message.payload);
        if (!self)
            return false;
        if (m_state != State::Open) {
            m_received.clear();
            return false;
        }
    }
    return true;
}

void RoomWebSocket::writePending()
{
    if (wslay_event_want_write(m_ws))
        wslay_event_send(m_ws); // a socket that can no longer write reports its error itself
    m_socket->flush();
}

void RoomWebSocket::closedAfterFrames()
{
    // Reading has stopped: the server's close frame came (and is answered), or wslay closed the connection for a
    // fault of what came.
    if (wslay_event_get_close_received(m_ws)) {
        const int code = wslay_event_get_status_code_received(m_ws);
        const QString reason = m_closeReason;
        shutDown(true);
        emit closedByServer(code, reason);
        return;
    }
    const int code = wslay_event_get_status_code_sent(m_ws);
    shutDown(true);
    emit failed(causeOfOwnClose(code, m_maxMessageBytes));
}

void RoomWebSocket::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_state == State::Done)
        return;
    if (m_state == State::Open && m_socket->bytesAvailable() > 0) {
        readFrames(); // what came before the end
        if (m_state != State::Open)
            return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError)
        fail(m_state == State::Open ? QStringLiteral("the server dropped the connection without closing it")
                                    : QStringLiteral("the server ended the connection during the opening"));
    else
        fail(m_socket->errorString());
}

void RoomWebSocket::onSocketDisconnected()
{
    fail(QStringLiteral("the connection was closed"));
}

void RoomWebSocket::fail(const QString &cause)
{
    if (m_state == State::Done)
        return;
    shutDown(false);
    emit failed(cause);
}

void RoomWebSocket::shutDown(bool graceful)
{
    m_state = State::Done;
    m_received.clear();
    if (!m_socket)
        return;
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    if (graceful)
        m_socket->disconnectFromHost(); // after the close frame that is still being written
    else
        m_socket->abort();
}
