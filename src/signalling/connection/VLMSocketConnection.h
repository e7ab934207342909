// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room WebSocket transport: builds the signed room URL, opens the socket, watches each attempt with a connect
// timer (an opened socket whose join stays unanswered fails too), retries failed attempts (3 s apart, at most 10
// retries), takes no message above a size limit, keeps the socket alive with a "ping" heartbeat and hands every
// received message on as text. A connection lost, closed by the client itself because of what it received, or whose
// join the room refused without a word, is a failed attempt and is retried; a close by the server is reported to the
// delegate and ends the session. Main thread only. Its timers are owned by it, so a discarded transport never fires
// again.
//
// Where the transport is, is one value (state()): every question about the room connection (is it open, is the
// room joined, is it rejoining, may anything be written) is answered from it.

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
    // Where the transport is.
    enum class State {
        Idle, // made; no attempt yet
        Opening, // an attempt runs: its socket is being opened, watched by the connect timer
        AwaitingJoin, // the socket is open and the room has not answered its join yet (watched by the join timer)
        Joined, // the room answered the join on this socket
        // The socket has read or sent a close frame: it takes nothing more, also while the messages read before the
        // close are handed on; its end (a retry or the end of the session) is reported right after them.
        Closing,
        WaitingRetry, // the last attempt failed; the next one starts when the retry timer fires
        // Given up for good: closed by the server, the last attempt failed or timed out, the join was refused for
        // good, or ended by the owner.
        Ended,
    };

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
        // How long the room must stay joined before the attempt count goes back to the first attempt (0: at once).
        // A fault that recurs sooner after each join (a room that keeps sending what the client refuses, or keeps
        // refusing the join) therefore counts toward the attempt limit and ends in the lost-connection sheet. It is
        // the connect time-out: every answer to what a join asks for (layout, stage, history) comes within it, so a
        // fault caused by them is caught, and a room that has stayed in good order that long counts as working.
        int stableJoinMs = 30000;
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
    // Sends one text frame. Returns true only when the socket took it; false (with `error` filled) when there is no
    // open socket, or the socket took nothing (it is closing).
    bool webSocketsendString(const QString &text, QString *error = nullptr);
    // The room answered this socket's join with the room: Joined. Nothing unless the join was awaited.
    void joinAnswered();
    // The room refused this socket's join without a word to show: the attempt has failed, as after a drop.
    void joinRefused(const QString &cause);
    // The room refused this socket's join, and the live ends (the owner shows why): Ended. Nothing is written or
    // reopened any more; the socket is left to read what the room still sends until the owner closes it.
    void joinRefusedForGood();
    void startPing();
    void stopPing();
    void pingHandler();
    void connectTimeoutHandler();
    void threeMinConnect();
    // Ends the transport for good (Ended): nothing reopens and nothing more is reported; the socket is disconnected.
    void end();

    [[nodiscard]] State state() const;
    // The room answered a join of this transport before: the next answer is a rejoin's.
    [[nodiscard]] bool joinedBefore() const { return m_joinedBefore; }
    [[nodiscard]] qint64 connectCount() const { return m_connectCount; }
    void setConnectCount(qint64 count) { m_connectCount = count; }
    [[nodiscard]] VLMSocketConnectionDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLMSocketConnectionDelegate *delegate) { m_delegate = delegate; }

    // Readings of state().
    [[nodiscard]] bool isOpen() const; // AwaitingJoin or Joined: the socket takes what is written
    [[nodiscard]] bool isAwaitingJoin() const;
    [[nodiscard]] bool isRetryPending() const;
    // The heartbeat runs.
    [[nodiscard]] bool isPinging() const;
    // The socket of the current attempt; none between attempts and after the last.
    [[nodiscard]] RoomWebSocket *webSocket() const { return m_webSocket; }

private:
    // Lets go of the socket and stops every timer; end() and the destructor only, so the state always says it.
    void disconnect();
    void releaseSocket();
    void onConnected();
    void onTextMessage(const QString &text);
    void onBinaryMessage(const QByteArray &data);
    void onFailure(const QString &cause);
    void onServerClosed(int code, const QString &reason);
    void joinTimeoutHandler();

    Timing m_timing;
    RoomWebSocket *m_webSocket = nullptr;
    State m_state = State::Idle; // as last set; state() folds in a socket that is closing
    bool m_joinedBefore = false;
    UserSession &m_session;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_connectCountTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_joinTimer = nullptr;
    QTimer *m_stableTimer = nullptr;
    qint64 m_connectCount = 1;
    VLMSocketConnectionDelegate *m_delegate = nullptr;
};
