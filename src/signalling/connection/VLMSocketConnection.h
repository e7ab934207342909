// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room WebSocket transport: builds the signed room URL, opens the socket, watches each attempt with a connect
// timer (an attempt whose room leaves the join unanswered fails too), retries failed attempts (3 s apart, at most 10
// retries), takes no message above a size limit, keeps the socket alive with a "ping" heartbeat and hands every
// received message on as text. A connection lost, or closed by the client itself because of what it received, is a
// failed attempt and is retried; a close by the server is reported to the delegate and ends the session. Main thread
// only. Its timers are owned by it, so a discarded transport never fires again.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkRequest;
class QTimer;
class RoomWebSocket;
class UserSession;
class VLMSocketConnectionDelegate;

class VLMSocketConnection : public QObject {
    Q_OBJECT
public:
    // Timer intervals; tests shorten them.
    struct Timing {
        int connectTimeoutMs = 30000;
        int retryDelayMs = 3000;
        int pingIntervalMs = 30000;
        // A dead link (a path gone without a reset, a server that hangs) is found by the socket itself, as TCP finds
        // it only after many minutes. A WebSocket ping goes out this often while the socket is open; the server must
        // answer it. The "ping" text above stays as the room expects it, but a socket's buffer takes it whether the
        // path works or not, so it finds nothing.
        int controlPingIntervalMs = 15000;
        // No pong, and nothing else from the server, this long after a ping: the link is dead, which is a lost
        // connection (retried). 10 s is far above a working path's round trip, even a mobile one's, and a pong that
        // waits behind a long message does not count against it, as anything received shows the link alive. With
        // the interval, a link is found dead at most 25 s after its last sign of life, and the member is back in the
        // room, or told, within a minute (with the retry delay and the new opening).
        int pongTimeoutMs = 10000;
        // Nothing of what waits to be written taken by the system this long (a server or path that stopped reading
        // while the client still writes) is a dead link too, as is more unsent than the socket's bound
        // (RoomWebSocket::kMaxUnsentBytes, 4 MiB). 20 s: a slow path still takes something well within it.
        int writeStallTimeoutMs = 20000;
    };
    // Attempts after which a failure is final: the first attempt and ten retries.
    static constexpr qint64 kLastAttempt = 11;
    // Largest room message taken (all its fragments), far above any real one; a larger message makes the client close
    // the connection, which is then retried.
    static constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
    // The room URL is signed for the user of `session` (outliving the transport).
    explicit VLMSocketConnection(UserSession &session, QObject *parent = nullptr);
    ~VLMSocketConnection() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    [[nodiscard]] const Timing &timing() const { return m_timing; }

    // The signed room URL for an attempt. `nowSecs` is the local Unix time, `difference` the server's lead over it.
    // A loopback host (the local stand-in) is reached with plain ws; every other host with wss.
    [[nodiscard]] static QUrl roomURLWith(double nowSecs, double difference, const QString &uasid,
                                          const QString &accessToken, const QString &host, qint64 connectCount);

    void creatWebSocke();
    void creatWebSocketWithRequest(const QNetworkRequest &request);
    // Sends one text frame. Returns false (and fills `error`) when there is no open socket to take it.
    bool webSocketsendString(const QString &text, QString *error = nullptr);
    // The room was asked to join: an attempt whose join gets no answer within the connect time-out has failed.
    void expectJoinAnswer();
    // The room answered the join (with the room or a refusal).
    void joinAnswered();
    [[nodiscard]] bool isAwaitingJoin() const;
    void startPing();
    void stopPing();
    void pingHandler();
    void connectTimeoutHandler();
    void threeMinConnect();
    void disconnect();

    [[nodiscard]] qint64 connectCount() const { return m_connectCount; }
    void setConnectCount(qint64 count) { m_connectCount = count; }
    [[nodiscard]] bool isConnectRepeat() const { return m_isConnectRepeat; }
    void setIsConnectRepeat(bool on) { m_isConnectRepeat = on; }
    [[nodiscard]] VLMSocketConnectionDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLMSocketConnectionDelegate *delegate) { m_delegate = delegate; }

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] bool isPinging() const;
    [[nodiscard]] bool isRetryPending() const;
    // The socket of the current attempt; none between attempts and after the last.
    [[nodiscard]] RoomWebSocket *webSocket() const { return m_webSocket; }

private:
    void releaseSocket();
    void onConnected();
    void onTextMessage(const QString &text);
    void onBinaryMessage(const QByteArray &data);
    void onFailure(const QString &cause);
    void onServerClosed(int code, const QString &reason);
    void joinTimeoutHandler();

    Timing m_timing;
    RoomWebSocket *m_webSocket = nullptr;
    bool m_connectWatching = false; // the connect timer watches an attempt
    UserSession &m_session;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_connectCountTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_joinTimer = nullptr;
    qint64 m_connectCount = 1;
    bool m_isConnectRepeat = false;
    VLMSocketConnectionDelegate *m_delegate = nullptr;
};
