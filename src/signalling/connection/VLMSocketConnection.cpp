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
      m_pingTimer(new QTimer(this)), m_joinTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectCountTimer->setSingleShot(true);
    m_joinTimer->setSingleShot(true);
    connect(m_joinTimer, &QTimer::timeout, this, &VLMSocketConnection::joinTimeoutHandler);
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
    socket->open(request.url());

    m_connectWatching = true;
    m_connectTimer->start(m_timing.connectTimeoutMs);
}

bool VLMSocketConnection::webSocketsendString(const QString &text, QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = m_webSocket ? QStringLiteral("the room socket is not open") : QStringLiteral("no room socket");
        return false;
    }
    if (text != QLatin1String(kPing))
        qCDebug(lcRoomSocket).noquote() << "send:" << ServerText::logged(text);
    m_webSocket->sendTextMessage(text);
    return true;
}

void VLMSocketConnection::expectJoinAnswer()
{
    if (isOpen())
        m_joinTimer->start(m_timing.connectTimeoutMs);
}

void VLMSocketConnection::joinAnswered()
{
    m_joinTimer->stop();
    // Only an answered join ends the retry sequence: a room that opens but stays silent counts as a failed attempt
    // towards the limit.
    if (m_connectCount > 1)
        m_connectCount = 1;
}

bool VLMSocketConnection::isAwaitingJoin() const
{
    return m_joinTimer->isActive();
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
    QString error;
    if (webSocketsendString(QLatin1String(kPing), &error))
        return;
    // The socket went away under the heartbeat: reopen at once from the first attempt.
    qCDebug(lcRoomSocket) << "heartbeat refused:" << error;
    stopPing();
    m_connectCount = 1;
    m_isConnectRepeat = true;
    creatWebSocke();
}

void VLMSocketConnection::connectTimeoutHandler()
{
    if (!m_connectWatching)
        return; // the attempt opened or was dropped meanwhile
    m_connectWatching = false;
    m_connectTimer->stop();
    // The attempt is given up, so nothing opens behind the lost-connection sheet.
    qCDebug(lcRoomSocket) << "attempt" << m_connectCount << "timed out";
    releaseSocket();
    m_connectCountTimer->stop();
    stopPing();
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
    m_connectWatching = false;
    m_connectTimer->stop();
    m_connectCountTimer->stop();
    m_pingTimer->stop();
    m_joinTimer->stop();
}

bool VLMSocketConnection::isOpen() const
{
    return m_webSocket && m_webSocket->isOpen();
}

bool VLMSocketConnection::isPinging() const
{
    return m_pingTimer->isActive();
}

bool VLMSocketConnection::isRetryPending() const
{
    return m_connectCountTimer->isActive();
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
    m_connectWatching = false;
    m_connectTimer->stop();
    m_connectCountTimer->stop();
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
    if (m_connectCount < kLastAttempt) {
        m_connectCountTimer->stop();
        m_isConnectRepeat = true;
        m_connectCountTimer->start(m_timing.retryDelayMs);
        ++m_connectCount;
        return;
    }
    // The last attempt failed: nothing may reopen behind the lost-connection sheet.
    m_connectWatching = false;
    m_connectTimer->stop();
    stopPing();
    if (m_delegate)
        m_delegate->socketDidFailWithError();
}

void VLMSocketConnection::onServerClosed(int code, const QString &reason)
{
    qCDebug(lcRoomSocket).noquote() << "closed by the server:" << code << ServerText::logged(reason);
    // A server close ends the session: the heartbeat must not reopen it behind the sheet.
    stopPing();
    releaseSocket();
    if (m_delegate)
        m_delegate->didCloseWithCode(code, reason, true); // the close frame was answered
}
