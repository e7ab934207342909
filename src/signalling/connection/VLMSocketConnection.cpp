// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/connection/VLMSocketConnection.h"

#include "core/models/ServerText.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/tools/PZTools.h"
#include "signalling/connection/RoomWebSocket.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcRoomSocket, "velmora.room.socket")

constexpr char kPlatform[] = "osx";
constexpr char kPing[] = "ping";
constexpr char kPlainPath[] = "/wsspro";
constexpr char kSecurePath[] = "/pro";
// Attempts up to this number use the first path; later ones the second.
constexpr qint64 kLastFirstPathAttempt = 2;

QString wholeSeconds(double seconds)
{
    return QString::asprintf("%.0f", seconds);
}

} // namespace

VLMSocketConnection::VLMSocketConnection(UserSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_connectTimer(new QTimer(this)), m_connectCountTimer(new QTimer(this)),
      m_pingTimer(new QTimer(this)), m_joinTimer(new QTimer(this)), m_stableTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectCountTimer->setSingleShot(true);
    m_joinTimer->setSingleShot(true);
    m_stableTimer->setSingleShot(true);
    connect(m_joinTimer, &QTimer::timeout, this, &VLMSocketConnection::joinTimeoutHandler);
    // The room has stayed joined long enough: a later failure is a new one, retried from the first attempt.
    connect(m_stableTimer, &QTimer::timeout, this, [this] {
        if (state() == State::Joined)
            m_connectCount = 1;
    });
    connect(m_connectTimer, &QTimer::timeout, this, &VLMSocketConnection::connectTimeoutHandler);
    connect(m_connectCountTimer, &QTimer::timeout, this, &VLMSocketConnection::threeMinConnect);
    connect(m_pingTimer, &QTimer::timeout, this, &VLMSocketConnection::pingHandler);
}

VLMSocketConnection::~VLMSocketConnection()
{
    m_delegate = nullptr;
    disconnect();
}

QUrl VLMSocketConnection::roomURLWith(double nowSecs, double difference, const QString &uasid,
                                      const QString &accessToken, const QString &host, qint64 connectCount)
{
    // The local time is rounded to a whole second before the server's lead is added, then rounded again.
    const double timestamp = wholeSeconds(nowSecs).toDouble() + difference;
    const QString query = QStringLiteral("platform=%1&timestamp=%2&uasid=%3")
                              .arg(QLatin1String(kPlatform), wholeSeconds(timestamp), uasid);
    // The token only enters the signature; it never travels in the URL.
    const QString signature = PZTools::md5(query + QStringLiteral("&user_access_token=") + accessToken);
    const QString bareHost = QUrl(QStringLiteral("ws://") + host).host();
    const bool tls = !AppSettings::isLoopbackHost(bareHost);
    const QString scheme = tls ? QStringLiteral("wss") : QStringLiteral("ws");
    // The first path is served only in the clear, so a TLS connection takes the second on every attempt
    // (heartbeat reopens included); the attempt count picks the path only on a loopback host.
    const QLatin1String path(!tls && connectCount <= kLastFirstPathAttempt ? kPlainPath : kSecurePath);
    return QUrl(scheme + QStringLiteral("://") + host + path + QLatin1Char('?') + query + QStringLiteral("&signature=")
                + signature);
}

void VLMSocketConnection::creatWebSocke()
{
    const QString uasid = m_session.usermodel() ? m_session.usermodel()->user_id : QString();
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QUrl url = roomURLWith(now, m_session.serverClientDifftime(), uasid, m_session.getAccesstoken(),
                                 AppSettings::value(AppSettings::kRoomHost), m_connectCount);
    creatWebSocketWithRequest(QNetworkRequest(url));
}

void VLMSocketConnection::creatWebSocketWithRequest(const QNetworkRequest &request)
{
    releaseSocket();
    // Only one attempt runs at a time: a pending retry is superseded by this attempt.
    m_connectCountTimer->stop();

    auto *socket = new RoomWebSocket(kMaxMessageBytes, this);
    socket->setLiveness({m_timing.controlPingIntervalMs, m_timing.pongTimeoutMs, m_timing.writeStallTimeoutMs});
    m_webSocket = socket;
    connect(socket, &RoomWebSocket::connected, this, &VLMSocketConnection::onConnected);
    connect(socket, &RoomWebSocket::textMessageReceived, this, &VLMSocketConnection::onTextMessage);
    connect(socket, &RoomWebSocket::binaryMessageReceived, this, &VLMSocketConnection::onBinaryMessage);
    connect(socket, &RoomWebSocket::failed, this, &VLMSocketConnection::onFailure);
    connect(socket, &RoomWebSocket::closedByServer, this, &VLMSocketConnection::onServerClosed);
    qCDebug(lcRoomSocket) << "opening attempt" << m_connectCount << "to" << request.url().adjusted(QUrl::RemoveQuery);
    m_state = State::Opening;
    socket->open(request.url());
    m_connectTimer->start(m_timing.connectTimeoutMs);
}

bool VLMSocketConnection::webSocketsendString(const QString &text, QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = state() == State::Closing ? QStringLiteral("the room socket is closing")
                                               : QStringLiteral("the room socket is not open");
        return false;
    }
    if (text != QLatin1String(kPing))
        qCDebug(lcRoomSocket).noquote() << "send:" << ServerText::logged(text);
    if (!m_webSocket->sendTextMessage(text)) {
        if (error)
            *error = QStringLiteral("the room socket took nothing more");
        return false;
    }
    return true;
}

void VLMSocketConnection::joinAnswered()
{
    if (state() != State::AwaitingJoin)
        return; // a late answer: the socket it answered is closing or gone
    m_joinTimer->stop();
    m_state = State::Joined;
    m_joinedBefore = true;
    // The attempt count goes back only once the room has stayed joined for a while (Timing::stableJoinMs): a room
    // that answers the join and then fails again at once keeps counting toward the limit.
    if (m_timing.stableJoinMs <= 0) {
        m_connectCount = 1;
        return;
    }
    m_stableTimer->start(m_timing.stableJoinMs);
}

void VLMSocketConnection::joinRefused(const QString &cause)
{
    if (state() != State::AwaitingJoin)
        return;
    stopPing();
    onFailure(cause);
}

void VLMSocketConnection::joinRefusedForGood()
{
    if (state() != State::AwaitingJoin)
        return;
    m_joinTimer->stop();
    m_state = State::Ended;
}

void VLMSocketConnection::end()
{
    m_state = State::Ended;
    m_stableTimer->stop();
    disconnect();
}

VLMSocketConnection::State VLMSocketConnection::state() const
{
    // A socket that has read or sent a close frame takes nothing more: the room is not reached through it any more,
    // although its end is reported only once the messages read before the close have been handed on.
    if ((m_state == State::AwaitingJoin || m_state == State::Joined) && !(m_webSocket && m_webSocket->isOpen()))
        return State::Closing;
    return m_state;
}

bool VLMSocketConnection::isAwaitingJoin() const
{
    return state() == State::AwaitingJoin;
}

void VLMSocketConnection::joinTimeoutHandler()
{
    // An open socket whose room stays silent is of no use: the attempt has failed and is retried, so the client is
    // never left connected but outside its room.
    stopPing();
    onFailure(QStringLiteral("no answer to the join"));
}

void VLMSocketConnection::startPing()
{
    m_pingTimer->stop();
    m_pingTimer->start(m_timing.pingIntervalMs);
}

void VLMSocketConnection::stopPing()
{
    m_pingTimer->stop();
}

void VLMSocketConnection::pingHandler()
{
    switch (state()) {
    case State::Joined: {
        QString error;
        if (webSocketsendString(QLatin1String(kPing), &error))
            return;
        // A socket that says it is open and takes nothing has lost the room.
        stopPing();
        onFailure(QStringLiteral("the heartbeat could not be written: ") + error);
        return;
    }
    case State::WaitingRetry:
        // The heartbeat finds the room gone: the next attempt starts at once instead of after the wait. It keeps its
        // number, so that a fault recurring after each join still reaches the limit.
        qCDebug(lcRoomSocket) << "heartbeat: no room socket, attempt" << m_connectCount << "starts now";
        stopPing();
        creatWebSocke();
        return;
    case State::Opening:
    case State::AwaitingJoin:
    case State::Closing:
        return; // an attempt runs, or the end of this one is reported next
    case State::Idle:
    case State::Ended:
        stopPing();
        return;
    }
}

void VLMSocketConnection::connectTimeoutHandler()
{
    if (state() != State::Opening)
        return; // the attempt opened or was dropped meanwhile
    m_connectTimer->stop();
    // The attempt is given up, so nothing opens behind the lost-connection sheet.
    qCDebug(lcRoomSocket) << "attempt" << m_connectCount << "timed out";
    releaseSocket();
    m_connectCountTimer->stop();
    stopPing();
    m_state = State::Ended;
    if (m_delegate)
        m_delegate->didDisconnectWithError(QString());
}

void VLMSocketConnection::threeMinConnect()
{
    creatWebSocke();
}

void VLMSocketConnection::disconnect()
{
    releaseSocket();
    m_connectTimer->stop();
    m_connectCountTimer->stop();
    m_pingTimer->stop();
    m_joinTimer->stop();
}

bool VLMSocketConnection::isOpen() const
{
    const State now = state();
    return now == State::AwaitingJoin || now == State::Joined;
}

bool VLMSocketConnection::isPinging() const
{
    return m_pingTimer->isActive();
}

bool VLMSocketConnection::isRetryPending() const
{
    return state() == State::WaitingRetry;
}

void VLMSocketConnection::releaseSocket()
{
    if (!m_webSocket)
        return;
    RoomWebSocket *socket = m_webSocket;
    m_webSocket = nullptr;
    m_joinTimer->stop();
    QObject::disconnect(socket, nullptr, this, nullptr); // a replaced socket reports nothing more
    // An open socket is left with a close frame, and the server is given a moment to answer (a socket that has
    // closed for a fault of what it received also lets its close frame leave); a socket still opening ends at once.
    // Either way it goes by itself.
    socket->close();
}

void VLMSocketConnection::onConnected()
{
    m_connectTimer->stop();
    m_connectCountTimer->stop();
    m_state = State::AwaitingJoin;
    // An open socket whose room does not answer the join within the connect time-out has failed (also when no join
    // was asked for: the connection is never left open outside its room).
    m_joinTimer->start(m_timing.connectTimeoutMs);
    const QString url = m_webSocket->requestUrl().adjusted(QUrl::RemoveQuery).toString();
    qCDebug(lcRoomSocket) << "opened" << url;
    if (m_delegate)
        m_delegate->didConnectToHost(url, 0);
}

void VLMSocketConnection::onTextMessage(const QString &text)
{
    if (m_delegate)
        m_delegate->didReceiveData(text, 0);
}

void VLMSocketConnection::onBinaryMessage(const QByteArray &data)
{
    QStringDecoder decoder("GB18030");
    const QString text = decoder.isValid() ? QString(decoder(data)) : QString::fromUtf8(data);
    if (m_delegate)
        m_delegate->didReceiveData(text.trimmed(), 0);
}

void VLMSocketConnection::onFailure(const QString &cause)
{
    // Also a connection the client closed itself because of what it received: it is retried like a lost one.
    qCDebug(lcRoomSocket).noquote() << "attempt" << m_connectCount << "failed:" << cause;
    releaseSocket();
    if (m_state == State::Ended)
        return; // given up already (a refused join): nothing reopens
    m_stableTimer->stop();
    if (m_connectCount < kLastAttempt) {
        m_connectCountTimer->stop();
        m_state = State::WaitingRetry;
        m_connectCountTimer->start(m_timing.retryDelayMs);
        ++m_connectCount;
        return;
    }
    // The last attempt failed: nothing may reopen behind the lost-connection sheet.
    m_connectTimer->stop();
    stopPing();
    m_state = State::Ended;
    if (m_delegate)
        m_delegate->socketDidFailWithError();
}

void VLMSocketConnection::onServerClosed(int code, const QString &reason)
{
    qCDebug(lcRoomSocket).noquote() << "closed by the server:" << code << ServerText::logged(reason);
    // A server close ends the session: the heartbeat must not reopen it behind the sheet.
    stopPing();
    releaseSocket();
    m_stableTimer->stop();
    m_state = State::Ended;
    if (m_delegate)
        m_delegate->didCloseWithCode(code, reason, true); // the close frame was answered
}
