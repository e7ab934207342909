// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room's WebSocket client connection: a TCP socket (ws, loopback hosts only) or a TLS socket that verifies the
// server and names it (wss). The opening handshake is written and checked here and follows no redirect. wslay's frame
// layer reads and writes single frames (and masks what the client sends, each message as one frame); the rules of
// messages are kept here: fragments are joined into messages, control frames may come between them, text is checked
// as UTF-8 as it comes (a fragment may end inside a character; the whole message must be valid), close frames are
// read whole, whatever pieces they come in, and what one message may cost is bounded.
//
// The client closes the connection itself, with the close code that says why, on a frame that breaks the protocol
// (1002), a text message or close reason that is not valid UTF-8 (1007) or a message above the size limit or in too
// many fragments (1009); that is reported as a failure (failed()), like a connection that could not be opened, was
// lost or is found dead (no pong in time, or nothing written taken by the system for too long, or more unsent than
// kMaxUnsentBytes). A close frame from the server is answered and reported by closedByServer(). Once a close frame has
// been read or sent the connection is closing: isOpen() is false and nothing more is sent, also while the messages
// read before the close are handed on; then the end is reported, once. After it nothing more is reported.
//
// A closing connection lets its close frame leave and the server answer: it stops reading what comes into messages,
// reads and drops it (a socket closed with unread data would reset the connection, and the server could lose the
// close frame), ends its sending side, and ends the socket when the server ends its side or after kCloseGraceMs.
//
// The application proxy applies as to every Qt socket. Main thread only; nothing is reported from inside open(),
// sendTextMessage(), close() or abort(). Each step on the main thread reads at most kReadChunkBytes.

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

struct wslay_frame_context;
struct wslay_frame_iocb;
class QTcpSocket;

class RoomWebSocket : public QObject {
    Q_OBJECT
public:
    // Longest answer to the opening handshake taken (status line and headers).
    static constexpr qsizetype kMaxResponseHeaderBytes = 16 * 1024;
    // Least mean size of a message's fragments: a message may have at most its size limit divided by this many
    // fragments (65,536 for 4 MiB). Each fragment costs a header and a turn of the reader whatever it carries, so a
    // message in 1-byte fragments costs many times its size; the smallest fragments of the public conformance cases
    // for a 4 MiB message are 64 bytes.
    static constexpr qint64 kLeastMeanFragmentBytes = 64;
    // Bytes written and not yet taken by the system (the socket's buffer) past which the link counts as dead: a server
    // that reads nothing while the client writes would otherwise make the client hold all of it. A message larger
    // than this by itself is refused without that.
    static constexpr qint64 kMaxUnsentBytes = 4 * 1024 * 1024;
    // The socket's read buffer: what one step reads and parses at most. The system holds the rest, and the server
    // waits when that is full.
    static constexpr qint64 kReadChunkBytes = 64 * 1024;
    // Time the server is given to answer a close, and to end its side, before the socket ends.
    static constexpr int kCloseGraceMs = 1000;

    // How a dead link is found; 0 turns a watch off (the default).
    struct Liveness {
        int pingIntervalMs = 0; // a ping control frame this often while open
        int pongTimeoutMs = 0; // no pong (nor anything else) from the server this long after a ping: dead
        int writeStallTimeoutMs = 0; // nothing of what waits to be written taken this long: dead
    };

    // Messages above `maxMessageBytes` (all their fragments together) are refused.
    explicit RoomWebSocket(qint64 maxMessageBytes, QObject *parent = nullptr);
    ~RoomWebSocket() override;

    void setLiveness(const Liveness &liveness) { m_liveness = liveness; }
    // Starts opening the connection to a ws or wss URL.
    void open(const QUrl &url);
    // Sends `text` as one text frame; true only when the frame was queued on the open connection. False when it is
    // not open (or closing), or when the frame would pass kMaxUnsentBytes (the link is then dead and reported so).
    bool sendTextMessage(const QString &text);
    // Leaves: on an open connection writes a close frame (1000) and gives the server kCloseGraceMs to answer before the
    // socket ends; otherwise ends it at once. Nothing is reported from now on, the socket no longer belongs to its
    // parent, and it deletes itself when done, so its owner may let go of it.
    void close();
    // Ends the connection at once; nothing is reported any more.
    void abort();

    [[nodiscard]] bool isOpen() const { return m_state == State::Open; }
    [[nodiscard]] const QUrl &requestUrl() const { return m_url; }
    // Bytes written and not yet taken by the system.
    [[nodiscard]] qint64 unsentBytes() const;

    // The value of Sec-WebSocket-Accept that answers `key`.
    [[nodiscard]] static QByteArray acceptFor(const QByteArray &key);

signals:
    void connected();
    void textMessageReceived(const QString &text);
    void binaryMessageReceived(const QByteArray &data);
    // The server closed the connection with a close frame, which has been answered. `code` is 1005 when the frame
    // had none.
    void closedByServer(int code, const QString &reason);
    // The connection could not be opened, was lost or found dead, or the client closed it for a fault of what it
    // received; `cause` says which, for the log.
    void failed(const QString &cause);

private:
    friend struct FrameCallbacks;
    enum class State { Idle, Connecting, Handshaking, Open, Closing, Done };
    struct Message {
        bool text = true;
        QByteArray payload;
    };
    // How the connection ended, reported after the messages read before it.
    struct End {
        enum class Kind { None, Failed, ServerClosed } kind = Kind::None;
        QString cause;
        int code = 0;
        QString reason;
    };
    // UTF-8 checked as it comes, a byte at a time.
    class Utf8Check {
    public:
        bool take(const uchar *bytes, size_t length);
        [[nodiscard]] bool atCharacterEnd() const { return m_needed == 0; }
        void reset() { m_needed = 0; }

    private:
        int m_needed = 0; // continuation bytes still due
        uchar m_low = 0x80, m_high = 0xBF; // the range of the next one
    };

    void onTransportReady();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSocketDisconnected();
    void onBytesWritten();
    // Reads the answer to the opening handshake as far as it has come; true once the connection is open.
    bool readHandshake();
    bool completeHandshake();
    // Reads the frames that have come, hands on the messages complete among them, then reports an end they led to.
    void readFrames();
    void takeFramePart(const wslay_frame_iocb &part);
    bool startFrame(const wslay_frame_iocb &part);
    void finishFrame();
    void takeServerClose();
    // Hands on the messages read; false when the connection was let go of meanwhile.
    bool deliverReceived();
    // The client's own close for a fault of what it received.
    void closeForFault(int code, const QString &why);
    // Writes one frame; false when it could not be queued.
    bool writeFrame(quint8 opcode, const QByteArray &payload);
    void writeClose(int code);
    void beginClosing();
    void halfCloseWhenSent();
    void finishClosing();
    void sendPing();
    // The link is lost or dead: the socket ends at once and the failure is reported.
    void fail(const QString &cause);
    // The same from inside a call of the owner: reported from the event loop.
    void failLater(const QString &cause);
    void endSocket();
    void reportEnd();

    qint64 m_maxMessageBytes;
    qint64 m_maxFragments;
    Liveness m_liveness;
    State m_state = State::Idle;
    bool m_silent = false; // nothing more is reported
    bool m_deleteWhenDone = false;
    bool m_halfClosed = false;
    bool m_reading = false; // frames are being read: an end is reported after the messages read before it
    QUrl m_url;
    QTcpSocket *m_socket = nullptr;
    wslay_frame_context *m_frames = nullptr;
    QByteArray m_key;
    bool m_statusRead = false;
    qsizetype m_headerBytes = 0;
    QHash<QByteArray, QByteArray> m_headers;

    // The frame being read.
    bool m_inFrame = false;
    quint8 m_frameOpcode = 0;
    bool m_frameFinal = false;
    quint64 m_frameLeft = 0;
    QByteArray m_control; // a control frame's payload (at most 125 bytes)
    // The message being read.
    bool m_inMessage = false;
    bool m_messageText = false;
    qint64 m_fragments = 0;
    QByteArray m_message;
    Utf8Check m_utf8;

    QList<Message> m_received;
    End m_end;
    QTimer m_pingTimer;
    QTimer m_pongTimer;
    QTimer m_stallTimer;
    QTimer m_graceTimer;
};
