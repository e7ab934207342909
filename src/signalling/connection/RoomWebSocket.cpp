// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/connection/RoomWebSocket.h"

#include "core/settings/AppSettings.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtEndian>

#include <wslay/wslay.h>

#include <sys/socket.h>

#include <cstring>

namespace {

// Runs the client side of a WebSocket over TCP or TLS, with wslay coding the frames. open() starts
// the transport, onTransportReady() writes the upgrade request, and readHandshake() and
// completeHandshake() check the answer. After that readFrames() assembles frame parts into
// messages and queues them, and deliverReceived() emits them once the reading loop is over.
// m_state only moves forward, from Idle towards Done, possibly skipping steps, so an object serves
// one connection. How it ended waits in m_end until reportEnd() emits it, at most once and after
// the messages that came before it.
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

constexpr quint8 kContinuation = 0x0;
constexpr quint8 kText = 0x1;
constexpr quint8 kBinary = 0x2;
// The control opcodes have bit 0x8 set, which takeFramePart() tests to tell them from data.
constexpr quint8 kClose = 0x8;
constexpr quint8 kPing = 0x9;
constexpr quint8 kPong = 0xA;

constexpr int kNormalClosure = 1000;
constexpr int kProtocolError = 1002;
// Never written to the wire: it is what gets reported when the server's close frame carries no
// code.
constexpr int kNoStatus = 1005;
constexpr int kInvalidPayload = 1007;
constexpr int kMessageTooBig = 1009;
// The largest frame header: 2 bytes, an 8-byte length and a 4-byte mask.
constexpr qint64 kMaxHeaderBytes = 14;

// Close codes a server may send: the defined ones (1004 to 1006 and 1015 are never sent), the registered ones up to
// 1014, and those kept for libraries and applications.
bool isSendableCloseCode(int code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

// The comma-separated tokens of a header value, lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    // Needed because Connection may list several values: "keep-alive, Upgrade" gives "keep-alive"
    // and "upgrade". An empty value gives one empty token.
    QList<QByteArray> out;
    for (const QByteArray &token : value.split(','))
        out.append(token.trimmed().toLower());
    return out;
}

} // namespace

// wslay's frame-layer callbacks: `user` is the connection.
struct FrameCallbacks {
    static ssize_t recv(uint8_t *buf, size_t len, int, void *user)
    {
        auto *self = static_cast<RoomWebSocket *>(user);
        const qint64 got = self->m_socket->read(reinterpret_cast<char *>(buf), qint64(len));
        // wslay turns -1 into WSLAY_ERR_WANT_READ and keeps its place in the frame. A closed
        // socket looks the same here; its end is learned from the socket's signals.
        return got > 0 ? ssize_t(got) : -1; // nothing more for now
    }

    static ssize_t send(const uint8_t *data, size_t len, int, void *user)
    {
        auto *self = static_cast<RoomWebSocket *>(user);
        // The socket buffers what the system does not take at once.
        const qint64 written = self->m_socket->write(reinterpret_cast<const char *>(data), qint64(len));
        return written > 0 ? ssize_t(written) : -1;
    }

    static int genmask(uint8_t *buf, size_t len, void *)
    {
        for (size_t at = 0; at < len; at += sizeof(quint32)) {
            const quint32 random = QRandomGenerator::system()->generate();
            // The last copy is cut to what is left: a length of 6 takes 4 bytes and then 2.
            std::memcpy(buf + at, &random, qMin(sizeof(quint32), len - at));
        }
        return 0;
    }
};

// Checks UTF-8 piece by piece. The state outlives the call, so a character may be split between
// parts or frames: E2 82 leaves one byte needed, and AC in the next call completes it. The caller
// asks atCharacterEnd() when the text is over.
bool RoomWebSocket::Utf8Check::take(const uchar *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const uchar b = bytes[i];
        if (m_needed > 0) {
            if (b < m_low || b > m_high)
                return false;
            // Only the first continuation byte has a narrowed range; the later ones take the full
            // one. Two-byte leads set no range and rely on this reset.
            m_low = 0x80;
            m_high = 0xBF;
            --m_needed;
            continue;
        }
        if (b < 0x80)
            continue;
        // A lead byte; the range of its first continuation byte excludes overlong forms, surrogates and code points
        // above U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            m_needed = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_needed = 2;
            // E0 A0 80 is U+0800, the first character that needs three bytes; E0 9F BF would be
            // U+07FF, which fits in two. After ED, A0 would begin the surrogates at U+D800.
            m_low = b == 0xE0 ? 0xA0 : 0x80;
            m_high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_needed = 3;
            m_low = b == 0xF0 ? 0x90 : 0x80;
            // F4 8F BF BF is U+10FFFF, the last code point.
            m_high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
    }
    return true;
}

// The fragment limit follows from the size limit, since empty or tiny fragments would otherwise go
// on without ever reaching the latter. It is at least 1, however small the size limit.
RoomWebSocket::RoomWebSocket(qint64 maxMessageBytes, QObject *parent)
    : QObject(parent), m_maxMessageBytes(maxMessageBytes),
      m_maxFragments(qMax<qint64>(1, maxMessageBytes / kLeastMeanFragmentBytes))
{
    // These three are deadlines: starting one that is running pushes it back by its full time. The
    // ping timer alone repeats.
    m_pongTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    m_graceTimer.setSingleShot(true);
    connect(&m_pingTimer, &QTimer::timeout, this, &RoomWebSocket::sendPing);
    connect(&m_pongTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("the server answered no ping for %1 ms: the link is dead").arg(m_liveness.pongTimeoutMs));
    });
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("nothing written was taken for %1 ms (%2 bytes wait): the link is dead")
                 .arg(m_liveness.writeStallTimeoutMs)
                 .arg(unsentBytes()));
    });
    connect(&m_graceTimer, &QTimer::timeout, this, &RoomWebSocket::finishClosing);
}

RoomWebSocket::~RoomWebSocket()
{
    if (m_socket) {
        // Disconnected first, so that signals from abort() do not reach an object already being
        // destroyed. The socket is a child and is deleted with it.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    if (m_frames)
        wslay_frame_context_free(m_frames);
}

QByteArray RoomWebSocket::acceptFor(const QByteArray &key)
{
    // The key is hashed as its base64 text, just as it was sent, not as the 16 bytes behind it.
    return QCryptographicHash::hash(key + kAcceptGuid, QCryptographicHash::Sha1).toBase64();
}

qint64 RoomWebSocket::unsentBytes() const
{
    if (!m_socket)
        return 0;
    // Under TLS, data waits in two places: plain bytes not yet encrypted, and encrypted bytes the
    // system has not taken. Counting the first alone would report an empty buffer too early.
    const auto *tls = qobject_cast<const QSslSocket *>(m_socket);
    return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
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
        // Reported from the event loop, so failed() comes after open() has returned.
        failLater(refusal);
        return;
    }

    if (tls) {
        auto *socket = new QSslSocket(this);
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket = socket;
        // The request waits for encrypted() and not connected(), so nothing is written before the
        // peer has been verified.
        connect(socket, &QSslSocket::encrypted, this, &RoomWebSocket::onTransportReady);
        // unsentBytes() also counts encrypted bytes, so their progress has to be heard as well.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &RoomWebSocket::onBytesWritten);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &RoomWebSocket::onTransportReady);
    }
    // Bounds what the server can pile up in memory; beyond it, TCP holds the sender back.
    m_socket->setReadBufferSize(kReadChunkBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &RoomWebSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &RoomWebSocket::onBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RoomWebSocket::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &RoomWebSocket::onSocketDisconnected);
    // The verified name and the name sent in the TLS handshake are the URL's host.
    if (tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

// True means handed to the socket, not received by the server. False leaves the connection open if
// the message alone exceeds the limit, but ends it if the backlog leaves no room or the write
// fails. Sizes are counted in UTF-8 bytes, not in characters.
bool RoomWebSocket::sendTextMessage(const QString &text)
{
    if (m_state != State::Open)
        return false;
    const QByteArray utf8 = text.toUtf8();
    const qint64 frameBytes = utf8.size() + kMaxHeaderBytes;
    if (frameBytes > kMaxUnsentBytes)
        return false; // never sendable, whatever the link does
    if (unsentBytes() + frameBytes > kMaxUnsentBytes) {
        failLater(
            QStringLiteral("%1 bytes written wait for the server to take them: the link is dead").arg(unsentBytes()));
        return false;
    }
    return writeFrame(kText, utf8);
}

// Gives the object up: no signal follows, and it deletes itself when the closing is done, so the
// caller must not delete it as well.
void RoomWebSocket::close()
{
    m_silent = true;
    m_deleteWhenDone = true;
    // Without a parent, the object outlives its former owner long enough to finish the closing.
    setParent(nullptr);
    switch (m_state) {
    case State::Open:
        writeClose(kNormalClosure);
        beginClosing();
        // A failed write has already set Done, and beginClosing() then does nothing. No later
        // event would delete the object, so it is done here.
        if (m_state == State::Done)
            deleteLater(); // the close could not be written
        return;
    case State::Closing:
        return; // ends, and goes, by itself
    case State::Idle:
    case State::Connecting:
    case State::Handshaking:
    case State::Done:
        endSocket();
        deleteLater();
        return;
    }
}

// Ends at once, without a close frame or a signal. Unlike close(), it leaves the object to its
// owner.
void RoomWebSocket::abort()
{
    m_silent = true;
    endSocket();
}

void RoomWebSocket::onTransportReady()
{
    if (m_state != State::Connecting)
        return;
    m_state = State::Handshaking;
    // Small frames go out at once instead of waiting to be joined with later ones.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);

    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    // Sixteen fresh random bytes, kept because completeHandshake() derives the expected answer
    // from them.
    m_key = QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toBase64();
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    // A request needs a path: an address with just the query x=1 asks for "/?x=1".
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    // An explicit port stays, as in h:8443, while a user name or password is left out.
    const QByteArray host = m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host
                    + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
                    + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

void RoomWebSocket::onReadyRead()
{
    // When this succeeds, control falls through to the frames: the server may have sent some right
    // behind its header, and no further signal need come for them. It also fails when a handler of
    // connected() deleted the object, so nothing is touched after it.
    if (m_state == State::Handshaking && !readHandshake())
        return;
    if (m_state == State::Open) {
        // Anything from the server shows the link alive: a pong may wait behind a long frame.
        if (m_pongTimer.isActive())
            m_pongTimer.start();
        // Reading emits messages, and a handler may delete this object.
        const QPointer<RoomWebSocket> self(this);
        readFrames();
        if (!self)
            return;
    }
    if (m_state == State::Closing)
        m_socket->skip(m_socket->bytesAvailable()); // read and dropped, so that ending the socket resets nothing
}

// Called again whenever more bytes come; the status flag, the headers and the byte count carry
// over. True means that the connection is open and frames may be read.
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
            // value() gives an empty string for a missing part, so a cut or foreign status line is
            // refused here too. "HTTP/1.1 101 Switching Protocols" passes with "HTTP/1.1" and
            // "101".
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
        // A repeated header becomes one list: "keep-alive" and then "Upgrade" are stored as
        // "keep-alive, Upgrade". A repeated Sec-WebSocket-Accept no longer matches and is refused.
        QByteArray &stored = m_headers[name];
        stored = stored.isEmpty() ? value : stored + ", " + value;
    }
    // A line without its end has not been counted yet. Adding the waiting bytes stops a line that
    // never ends.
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

    // The context keeps `this` for the callbacks, so it must not outlive the connection; the
    // destructor frees it.
    static const wslay_frame_callbacks callbacks{&FrameCallbacks::send, &FrameCallbacks::recv,
                                                 &FrameCallbacks::genmask};
    if (wslay_frame_context_init(&m_frames, &callbacks, this) != 0) {
        // The destructor frees any context that is not null.
        m_frames = nullptr;
        fail(QStringLiteral("out of memory"));
        return false;
    }
    m_state = State::Open;
    // An interval of zero or less turns pings off.
    if (m_liveness.pingIntervalMs > 0)
        m_pingTimer.start(m_liveness.pingIntervalMs);
    if (m_silent)
        return true;
    const QPointer<RoomWebSocket> self(this);
    emit connected();
    // The handler may have deleted, closed or aborted the connection; the pointer is tested before
    // the state is read.
    return self && m_state == State::Open;
}

// Reads until the socket runs dry or the state leaves Open. While m_reading is set, fail() only
// stores the end, so messages completed earlier are delivered before it. No signal for a message
// is emitted from inside the loop.
void RoomWebSocket::readFrames()
{
    // Only whole frames are acted on; a frame's header or payload may be cut anywhere between two reads.
    m_reading = true;
    while (m_state == State::Open) {
        wslay_frame_iocb part{};
        const ssize_t result = wslay_frame_recv(m_frames, &part);
        if (result == WSLAY_ERR_WANT_READ)
            break;
        if (result < 0) {
            closeForFault(kProtocolError,
                          QStringLiteral("a frame header breaks the protocol (a control frame fragmented or longer "
                                         "than 125 bytes, or a length not in its shortest form)"));
            break;
        }
        takeFramePart(part);
    }
    m_reading = false;
    // False means that a handler deleted this object, so no member may be used.
    if (!deliverReceived())
        return;
    reportEnd();
}

// wslay hands over a payload in pieces and repeats the header fields with each, so the header is
// judged on the first piece alone. m_frameLeft counts down: 1000 bytes in pieces of 400 and 600 go
// 1000, 600, 0. An empty frame starts and finishes in the same call.
void RoomWebSocket::takeFramePart(const wslay_frame_iocb &part)
{
    if (!m_inFrame) {
        if (!startFrame(part))
            return;
        m_inFrame = true;
        m_frameLeft = part.payload_length;
    }
    const auto *data = reinterpret_cast<const char *>(part.data);
    const qsizetype length = qsizetype(part.data_length);
    if (m_frameOpcode & 0x8) {
        // Kept apart from the message, since a control frame may come between two of its
        // fragments.
        m_control.append(data, length); // at most 125 bytes, as wslay checked
    } else {
        if (m_messageText && !m_utf8.take(part.data, part.data_length)) {
            closeForFault(kInvalidPayload, QStringLiteral("a text message is not valid UTF-8"));
            return;
        }
        // The message grows as the buffer would, but never past the limit that bounds it.
        const qsizetype needed = m_message.size() + length;
        if (needed > m_message.capacity())
            m_message.reserve(qMin(qMax(needed, 2 * m_message.capacity()), qsizetype(m_maxMessageBytes)));
        m_message.append(data, length);
    }
    m_frameLeft -= part.data_length;
    if (m_frameLeft == 0) {
        m_inFrame = false;
        finishFrame();
    }
}

// Checks a frame's header against the message in progress. On false, the closing has already begun
// and the frame must not be read.
bool RoomWebSocket::startFrame(const wslay_frame_iocb &part)
{
    if (part.mask) {
        closeForFault(kProtocolError, QStringLiteral("a frame from the server is masked"));
        return false;
    }
    if (part.rsv != 0) {
        closeForFault(kProtocolError, QStringLiteral("a frame has reserved bits set, and no extension was agreed"));
        return false;
    }
    const quint8 opcode = part.opcode;
    m_frameOpcode = opcode;
    m_frameFinal = part.fin;
    if (opcode == kClose || opcode == kPing || opcode == kPong) {
        // The message state is left alone, so a ping between fragments does not disturb the
        // message.
        m_control.clear();
        return true;
    }
    if (opcode != kContinuation && opcode != kText && opcode != kBinary) {
        closeForFault(kProtocolError, QStringLiteral("a frame has the reserved opcode %1").arg(opcode));
        return false;
    }
    if (opcode == kContinuation) {
        if (!m_inMessage) {
            closeForFault(kProtocolError, QStringLiteral("a continuation frame has no message to continue"));
            return false;
        }
        // The opening frame counted as 1, so with a limit of 4 the fifth frame is refused.
        if (++m_fragments > m_maxFragments) {
            closeForFault(kMessageTooBig,
                          QStringLiteral("a message comes in more than %1 fragments").arg(m_maxFragments));
            return false;
        }
    } else {
        if (m_inMessage) {
            closeForFault(kProtocolError, QStringLiteral("a message begins before the one before it has ended"));
            return false;
        }
        m_inMessage = true;
        m_messageText = opcode == kText;
        m_fragments = 1;
        // Emptied before the size check below, which counts what the message already holds.
        m_message = QByteArray();
        m_utf8.reset();
    }
    // Refused from its header, before its payload comes.
    if (part.payload_length > quint64(m_maxMessageBytes - m_message.size())) {
        // With a limit of 1000 and 700 bytes held, a frame of 300 passes and one of 301 ends here.
        // Subtracting from the limit, instead of adding to the length, cannot overflow on a huge
        // announced length.
        closeForFault(kMessageTooBig, QStringLiteral("a message is larger than %1 bytes").arg(m_maxMessageBytes));
        return false;
    }
    if (opcode != kContinuation && part.fin)
        m_message.reserve(qsizetype(part.payload_length));
    return true;
}

void RoomWebSocket::finishFrame()
{
    switch (m_frameOpcode) {
    case kPing:
        // A server that keeps pinging but reads nothing would otherwise make the pongs pile up.
        if (unsentBytes() + m_control.size() + kMaxHeaderBytes > kMaxUnsentBytes) {
            fail(QStringLiteral("%1 bytes written wait for the server to take them: the link is dead")
                     .arg(unsentBytes()));
            return;
        }
        writeFrame(kPong, m_control);
        return;
    case kPong:
        // Any pong will do; its payload is not compared, as the pings are sent empty.
        m_pongTimer.stop();
        return;
    case kClose:
        takeServerClose();
        return;
    default:
        break;
    }
    if (!m_frameFinal)
        return;
    // Asked only at the end of the message, because a fragment may end inside a character.
    if (m_messageText && !m_utf8.atCharacterEnd()) {
        closeForFault(kInvalidPayload, QStringLiteral("a text message ends inside a character"));
        return;
    }
    m_received.append({m_messageText, std::exchange(m_message, QByteArray())});
    m_inMessage = false;
}

void RoomWebSocket::takeServerClose()
{
    // The payload is empty, or a code of two bytes and a reason in UTF-8.
    if (m_control.size() == 1) {
        closeForFault(kProtocolError, QStringLiteral("a close frame has a 1-byte payload"));
        return;
    }
    // The code is big-endian: bytes 03 E9 are 1001.
    const int code = m_control.isEmpty() ? kNoStatus : qFromBigEndian<quint16>(m_control.constData());
    if (!m_control.isEmpty() && !isSendableCloseCode(code)) {
        closeForFault(kProtocolError,
                      QStringLiteral("a close frame has the code %1, which no server may send").arg(code));
        return;
    }
    // For an empty payload this is empty too, and passes the check.
    const QByteArray reason = m_control.mid(2);
    Utf8Check check;
    if (!check.take(reinterpret_cast<const uchar *>(reason.constData()), size_t(reason.size()))
        || !check.atCharacterEnd()) {
        closeForFault(kInvalidPayload, QStringLiteral("a close reason is not valid UTF-8"));
        return;
    }
    // Answered with the same code (an empty close with none).
    writeClose(m_control.isEmpty() ? 0 : code);
    beginClosing();
    // Set last on purpose: if the answering close could not be written, failLater() has stored a
    // failure, and this replaces it with the server's close.
    m_end = {End::Kind::ServerClosed, {}, code, QString::fromUtf8(reason)};
}

// Returns false only if a handler deleted this object. m_silent is tested before each message, so
// once a handler calls close() or abort() the rest are dropped.
bool RoomWebSocket::deliverReceived()
{
    const QPointer<RoomWebSocket> self(this);
    while (!m_received.isEmpty() && !m_silent) {
        // Taken off the queue before the signal, so that a nested call cannot deliver it twice.
        Message message = m_received.takeFirst();
        if (message.text) {
            // The bytes go before the text is handed on: a long message is held once, not twice.
            const QString text = QString::fromUtf8(std::exchange(message.payload, QByteArray()));
            emit textMessageReceived(text);
        } else {
            emit binaryMessageReceived(message.payload);
        }
        if (!self)
            return false;
    }
    m_received.clear();
    return true;
}

// Sends the code to the server and keeps the reason for failed(). The end is stored last, so the
// fault is what gets reported even if the close frame could not be written.
void RoomWebSocket::closeForFault(int code, const QString &why)
{
    writeClose(code);
    beginClosing();
    m_end = {End::Kind::Failed, QStringLiteral("closed by the client with code %1: %2").arg(code).arg(why), code, {}};
}

bool RoomWebSocket::writeFrame(quint8 opcode, const QByteArray &payload)
{
    const auto size = quint64(payload.size());
    wslay_frame_iocb frame{};
    frame.fin = 1;
    frame.opcode = opcode;
    // Frames from a client have to be masked; wslay gets the key from genmask().
    frame.mask = 1;
    frame.payload_length = size;
    frame.data = reinterpret_cast<const uint8_t *>(payload.constData());
    frame.data_length = size_t(size);
    // The socket takes all of it, so one call writes the whole frame.
    if (wslay_frame_send(m_frames, &frame) != ssize_t(size)) {
        // Queued, because the caller may be inside sendTextMessage() and should get its false
        // first.
        failLater(QStringLiteral("the room stream could not be written"));
        return false;
    }
    m_socket->flush();
    // A running deadline is not restarted here, or steady writing to a dead link would put it off
    // forever. Only progress in onBytesWritten() extends it.
    if (m_liveness.writeStallTimeoutMs > 0 && !m_stallTimer.isActive() && unsentBytes() > 0)
        m_stallTimer.start(m_liveness.writeStallTimeoutMs);
    return true;
}

void RoomWebSocket::writeClose(int code)
{
    QByteArray payload;
    // Zero stands for no code and gives an empty payload; 1000 gives 03 E8.
    if (code != 0) {
        payload.resize(2);
        qToBigEndian<quint16>(quint16(code), payload.data());
    }
    writeFrame(kClose, payload);
}

void RoomWebSocket::beginClosing()
{
    // A failed write of the close frame has already ended the socket; its Done must not be turned
    // back into Closing.
    if (m_state != State::Open)
        return;
    m_state = State::Closing;
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_stallTimer.stop();
    // From here this one deadline bounds the wait, whatever the server does.
    m_graceTimer.start(kCloseGraceMs);
    halfCloseWhenSent();
}

void RoomWebSocket::halfCloseWhenSent()
{
    // The sending side ends once the close frame has gone to the system: the server reads it, then the end.
    if (m_state != State::Closing || m_halfClosed || unsentBytes() > 0)
        return;
    // Only the sending side is shut, and only once; what the server still sends can arrive and is
    // dropped by onReadyRead().
    m_halfClosed = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

// Reached from the grace timer, a socket error or the disconnection, whichever comes first; the
// others then find Done. It emits nothing.
void RoomWebSocket::finishClosing()
{
    if (m_state != State::Closing)
        return;
    endSocket();
    if (m_deleteWhenDone)
        deleteLater();
}

void RoomWebSocket::onBytesWritten()
{
    if (m_state == State::Closing) {
        halfCloseWhenSent();
        return;
    }
    // Taken by the system: the link moves; it stalls again only if nothing more is taken for the whole time.
    if (unsentBytes() == 0)
        m_stallTimer.stop();
    else if (m_stallTimer.isActive())
        m_stallTimer.start();
}

void RoomWebSocket::sendPing()
{
    if (m_state != State::Open || m_pongTimer.isActive())
        return; // one ping at a time: its deadline runs
    if (unsentBytes() + kMaxHeaderBytes > kMaxUnsentBytes) {
        fail(QStringLiteral("%1 bytes written wait for the server to take them: the link is dead").arg(unsentBytes()));
        return;
    }
    // Without a pong timeout no deadline runs, so a ping goes out at each interval whether or not
    // the last was answered.
    if (writeFrame(kPing, {}) && m_liveness.pongTimeoutMs > 0)
        m_pongTimer.start(m_liveness.pongTimeoutMs);
}

void RoomWebSocket::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_state == State::Closing) {
        finishClosing(); // the server ended its side, or the socket failed while closing
        return;
    }
    if (m_state == State::Done)
        return;
    // The buffer may still hold whole messages and the server's close frame. Read first, they are
    // delivered, and an orderly close is not mistaken for a dropped connection.
    if (m_state == State::Open && m_socket->bytesAvailable() > 0) {
        readFrames(); // what came before the end
        if (m_state != State::Open) {
            if (m_state == State::Closing)
                finishClosing();
            return;
        }
    }
    if (error == QAbstractSocket::RemoteHostClosedError)
        fail(m_state == State::Open ? QStringLiteral("the server dropped the connection without closing it")
                                    : QStringLiteral("the server ended the connection during the opening"));
    else
        fail(m_socket->errorString());
}

void RoomWebSocket::onSocketDisconnected()
{
    if (m_state == State::Closing)
        finishClosing();
    else
        fail(QStringLiteral("the connection was closed"));
}

// Ends the connection and reports at once, or after the loop when called from within readFrames().
// The first cause stands, since later calls find Done.
void RoomWebSocket::fail(const QString &cause)
{
    if (m_state == State::Done)
        return;
    endSocket();
    m_end = {End::Kind::Failed, cause, 0, {}};
    if (!m_reading)
        reportEnd(); // otherwise after the messages read before it
}

// Like fail(), but for calls made by the user of this class: the signal waits for the event loop.
// If readFrames() reports the end first, the queued call finds nothing left to report.
void RoomWebSocket::failLater(const QString &cause)
{
    if (m_state == State::Done)
        return;
    endSocket();
    m_end = {End::Kind::Failed, cause, 0, {}};
    QMetaObject::invokeMethod(this, &RoomWebSocket::reportEnd, Qt::QueuedConnection);
}

void RoomWebSocket::endSocket()
{
    // Set before anything else, so that whatever runs during the teardown sees a finished
    // connection.
    m_state = State::Done;
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_stallTimer.stop();
    m_graceTimer.stop();
    if (!m_socket)
        return;
    // Otherwise the disconnection caused by abort() would come back as a new failure. The socket
    // object stays until this one is destroyed, so m_socket remains usable.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void RoomWebSocket::reportEnd()
{
    // Moved into a local: a second call finds no end to report, and the signal's arguments stay
    // valid if a handler deletes this object.
    const End end = std::exchange(m_end, End{});
    if (m_silent || end.kind == End::Kind::None)
        return;
    m_silent = true; // reported once
    if (end.kind == End::Kind::ServerClosed)
        emit closedByServer(end.code, end.reason);
    else
        emit failed(end.cause);
}
