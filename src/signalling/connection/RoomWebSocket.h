// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room's WebSocket client connection: a TCP socket (ws, loopback hosts only) or a TLS socket that verifies the
// server and names it (wss). The opening handshake is written and checked here and follows no redirect; the frames
// are read and written by wslay, which reassembles fragmented messages, answers pings and the server's close, and
// masks what the client sends (each message as one frame).
//
// A text message counts as a whole: its fragments may end inside a character, and only the whole message must be
// valid UTF-8. The client closes the connection itself, with the close code that says why, on a text message that is
// not valid UTF-8, a message above the size limit or a frame that breaks the protocol; that is reported as a failure
// (failed()), like a connection that could not be opened or was lost. A close frame from the server is reported by
// closedByServer(). After either nothing more is reported.
//
// The application proxy applies as to every Qt socket. Main thread only; nothing is reported from inside open(),
// sendTextMessage() or abort().

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

struct wslay_event_context;
class QTcpSocket;

class RoomWebSocket : public QObject {
    Q_OBJECT
public:
    // Longest answer to the opening handshake taken (status line and headers).
    static constexpr qsizetype kMaxResponseHeaderBytes = 16 * 1024;

    // Messages above `maxMessageBytes` (all their fragments together) are refused.
    explicit RoomWebSocket(qint64 maxMessageBytes, QObject *parent = nullptr);
    ~RoomWebSocket() override;

    // Starts opening the connection to a ws or wss URL.
    void open(const QUrl &url);
    // Sends `text` as one text frame; false when the connection is not open.
    bool sendTextMessage(const QString &text);
    // Ends the connection at once; nothing is reported any more.
    void abort();

    [[nodiscard]] bool isOpen() const { return m_state == State::Open; }
    [[nodiscard]] const QUrl &requestUrl() const { return m_url; }

    // The value of Sec-WebSocket-Accept that answers `key`.
    [[nodiscard]] static QByteArray acceptFor(const QByteArray &key);

signals:
    void connected();
    void textMessageReceived(const QString &text);
    void binaryMessageReceived(const QByteArray &data);
    // The server closed the connection with a close frame, which has been answered.
    void closedByServer(int code, const QString &reason);
    // The connection could not be opened, was lost, or the client closed it for a fault of what it received; `cause`
    // says which, for the log.
    void failed(const QString &cause);

private:
    friend struct WslayCallbacks;
    enum class State { Idle, Connecting, Handshaking, Open, Done };
    struct Message {
        bool text = true;
        QByteArray payload;
    };

    void onTransportReady();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSocketDisconnected();
    // Reads the answer to the opening handshake as far as it has come; true once the connection is open.
    bool readHandshake();
    bool completeHandshake();
    void readFrames();
    // Hands on the messages wslay has completed; false when the connection ended meanwhile.
    bool deliverReceived();
    void writePending();
    void closedAfterFrames();
    void fail(const QString &cause);
    void shutDown(bool graceful);

    qint64 m_maxMessageBytes;
    State m_state = State::Idle;
    QUrl m_url;
    QTcpSocket *m_socket = nullptr;
    wslay_event_context *m_ws = nullptr;
    QByteArray m_key;
    bool m_statusRead = false;
    qsizetype m_headerBytes = 0;
    QHash<QByteArray, QByteArray> m_headers;
    QList<Message> m_received;
    QString m_closeReason;
};
