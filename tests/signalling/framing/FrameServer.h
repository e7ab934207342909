// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A room server of the tests' own on a plain TCP server (or a TLS one), with no WebSocket library: it answers the
// opening handshake as it is told, reads the client's frames, answers a join with the room and a ping with its pong
// (unless told not to), and writes the frames it is given in pieces of a chosen size, letting the event loop run
// between two pieces, as a real server's writes may reach the client (a frame's header or a character split between two
// reads). It can also stop reading what a connection sends, as a server whose process hangs.

#include <QCryptographicHash>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <optional>

namespace framing {

class FrameServer : public QObject {
public:
    // How the next upgrade is answered.
    enum class Answer { Proper, Status200, Redirect, WrongAccept, NoUpgrade, NoConnection, Extension, LongHeader };

    struct ClientFrame {
        bool fin = false;
        int opcode = 0;
        bool masked = false;
        QByteArray payload;
    };

    // With a configuration, a TLS server that presents its certificate.
    explicit FrameServer(const std::optional<QSslConfiguration> &tls = std::nullopt)
    {
        if (tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Pending once the TLS handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                m_connections.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            }
        });
        m_writer.setInterval(0);
        connect(&m_writer, &QTimer::timeout, this, &FrameServer::writeNextPiece);
    }

    bool listen() { return m_server->listen(QHostAddress::LocalHost); }
    [[nodiscard]] quint16 port() const { return m_server->serverPort(); }

    void answerNext(Answer answer) { m_nextAnswer = answer; }
    // The upgrade requests received, oldest first.
    [[nodiscard]] const QList<QByteArray> &requests() const { return m_requests; }
    // The frames the client sent, over all connections, oldest first.
    [[nodiscard]] const QList<ClientFrame> &frames() const { return m_frames; }
    // The close codes the client sent, oldest first (0 for a close frame without one).
    [[nodiscard]] QList<int> closeCodes() const { return closeCodesOf(m_frames); }
    // The actions of the client's text frames from the `from`th frame on.
    [[nodiscard]] QStringList actionsSent(qsizetype from = 0) const
    {
        QStringList actions;
        for (const ClientFrame &f : m_frames.mid(from))
            if (f.opcode == 0x1)
                actions.append(QJsonDocument::fromJson(f.payload).object().value(QStringLiteral("action")).toString());
        return actions;
    }
    // Upgraded connections still open.
    [[nodiscard]] int openConnections() const
    {
        int open = 0;
        for (const auto &socket : m_connections)
            open += socket && socket->state() == QAbstractSocket::ConnectedState && m_upgraded.contains(socket);
        return open;
    }
    // Aborts the newest upgraded connection (no close frame).
    void dropNewest()
    {
        if (m_newest)
            m_newest->abort();
    }
    // The answers to the next `count` joins are followed by `frames`: in the same write when `delayMs` is 0, else
    // that much later.
    void followJoins(const QByteArray &frames, int delayMs = 0, int count = 1)
    {
        m_follow = frames;
        m_followDelayMs = delayMs;
        m_followCount = count;
    }
    // Writes `bytes` to the newest upgraded connection, `piece` bytes per turn of the event loop. The writes go to that
    // connection only, and end with it; writes given later wait for them.
    void send(const QByteArray &bytes, qsizetype piece) { sendEach({bytes}, piece); }
    // Writes each of `writes` in turns of its own, each cut in pieces of `piece` bytes (0: whole).
    void sendEach(const QList<QByteArray> &writes, qsizetype piece = 0)
    {
        for (const QByteArray &bytes : writes)
            if (!bytes.isEmpty())
                m_writes.append({m_newest, bytes, piece > 0 ? piece : bytes.size()});
        m_writer.start();
    }
    // The newest upgraded connection answers no more pings (and stays open).
    void stopAnsweringPings() { m_unanswered.insert(m_newest); }
    // The newest upgraded connection reads nothing more: what the client writes stays in the system's buffers, which
    // fill, as behind a server that hangs.
    void stopReading()
    {
        if (!m_newest)
            return;
        m_stopped.insert(m_newest);
        m_newest->setReadBufferSize(1);
        m_newest->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    // Ends the connections that stopped reading (which do not see the client's end themselves).
    void dropStopped()
    {
        for (QTcpSocket *socket : std::as_const(m_stopped))
            socket->abort();
        m_stopped.clear();
    }

    // Takes the whole frames at the start of `in`, unmasked; what remains is the start of a frame.
    static QList<ClientFrame> takeFrames(QByteArray &in)
    {
        QList<ClientFrame> frames;
        for (;;) {
            if (in.size() < 2)
                return frames;
            const auto b0 = quint8(in.at(0));
            const auto b1 = quint8(in.at(1));
            qsizetype at = 2;
            quint64 size = b1 & 0x7F;
            if (size == 126) {
                if (in.size() < 4)
                    return frames;
                size = qFromBigEndian<quint16>(in.constData() + 2);
                at = 4;
            } else if (size == 127) {
                if (in.size() < 10)
                    return frames;
                size = qFromBigEndian<quint64>(in.constData() + 2);
                at = 10;
            }
            const bool masked = b1 & 0x80;
            const qsizetype keyAt = at;
            if (masked)
                at += 4;
            if (quint64(in.size()) < at + size)
                return frames;
            ClientFrame f{bool(b0 & 0x80), b0 & 0x0F, masked, in.mid(at, qsizetype(size))};
            if (masked)
                for (qsizetype i = 0; i < f.payload.size(); ++i)
                    f.payload[i] = char(f.payload[i] ^ in.at(keyAt + i % 4));
            in.remove(0, at + qsizetype(size));
            frames.append(f);
        }
    }
    // The close codes of `frames` (0 for a close frame without one).
    static QList<int> closeCodesOf(const QList<ClientFrame> &frames)
    {
        QList<int> codes;
        for (const ClientFrame &f : frames)
            if (f.opcode == 0x8)
                codes.append(f.payload.size() >= 2 ? qFromBigEndian<quint16>(f.payload.constData()) : 0);
        return codes;
    }

    // One frame as a server writes it (unmasked unless asked).
    static QByteArray frame(int opcode, bool fin, const QByteArray &payload, bool masked = false, int rsv = 0)
    {
        QByteArray out = header(opcode, fin, quint64(payload.size()), masked, rsv);
        if (masked)
            out.append(QByteArray(4, '\0')); // a zero key leaves the payload as it is
        return out + payload;
    }
    // The header of a frame of `size` bytes, without a masking key.
    static QByteArray header(int opcode, bool fin, quint64 size, bool masked = false, int rsv = 0)
    {
        QByteArray out;
        out.append(char((fin ? 0x80 : 0) | (rsv << 4) | opcode));
        const char mask = masked ? char(0x80) : char(0);
        if (size < 126) {
            out.append(char(size) | mask);
        } else if (size <= 0xFFFF) {
            out.append(char(126) | mask);
            out.append(char(size >> 8)).append(char(size & 0xFF));
        } else {
            out.append(char(127) | mask);
            for (int shift = 56; shift >= 0; shift -= 8)
                out.append(char((size >> shift) & 0xFF));
        }
        return out;
    }
    // A text (or binary) message in fragments of `size` bytes.
    static QByteArray fragmented(const QByteArray &payload, qsizetype size, int opcode = 0x1)
    {
        QByteArray out;
        for (qsizetype at = 0; at < payload.size() || at == 0; at += size) {
            const bool last = at + size >= payload.size();
            out += frame(at == 0 ? opcode : 0x0, last, payload.mid(at, size));
        }
        return out;
    }
    static QByteArray closeFrame(int code, const QByteArray &reason)
    {
        QByteArray payload(2, '\0');
        qToBigEndian<quint16>(quint16(code), payload.data());
        return frame(0x8, true, payload + reason);
    }

private:
    void onReadyRead(QTcpSocket *socket)
    {
        if (m_stopped.contains(socket))
            return;
        QByteArray &in = m_in[socket];
        in += socket->readAll();
        if (!m_upgraded.contains(socket)) {
            const qsizetype end = in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray request = in.left(end);
            in.remove(0, end + 4);
            m_requests.append(request);
            if (!answerUpgrade(socket, request))
                return;
        }
        readFrames(socket, in);
    }

    bool answerUpgrade(QTcpSocket *socket, const QByteArray &request)
    {
        QByteArray key;
        for (const QByteArray &line : request.split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        const Answer answer = std::exchange(m_nextAnswer, Answer::Proper);
        QByteArray head = "HTTP/1.1 101 Switching Protocols\r\n";
        QByteArray upgrade = "Upgrade: websocket\r\n";
        QByteArray connection = "Connection: Upgrade\r\n";
        QByteArray acceptLine = "Sec-WebSocket-Accept: " + accept + "\r\n";
        QByteArray extra;
        switch (answer) {
        case Answer::Proper:
            break;
        case Answer::Status200:
            head = "HTTP/1.1 200 OK\r\n";
            break;
        case Answer::Redirect:
            head = "HTTP/1.1 302 Found\r\nLocation: ws://127.0.0.1:" + QByteArray::number(port()) + "/other\r\n";
            break;
        case Answer::WrongAccept:
            acceptLine =
                "Sec-WebSocket-Accept: " + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toBase64() + "\r\n";
            break;
        case Answer::NoUpgrade:
            upgrade.clear();
            break;
        case Answer::NoConnection:
            connection = "Connection: keep-alive\r\n";
            break;
        case Answer::Extension:
            extra = "Sec-WebSocket-Extensions: permessage-deflate\r\n";
            break;
        case Answer::LongHeader:
            for (int i = 0; i < 400; ++i)
                extra += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(40, 'f') + "\r\n";
            break;
        }
        socket->write(head + upgrade + connection + acceptLine + extra + "\r\n");
        if (answer != Answer::Proper)
            return false;
        m_upgraded.insert(socket);
        m_newest = socket;
        return true;
    }

    void readFrames(QTcpSocket *socket, QByteArray &in)
    {
        for (const ClientFrame &f : takeFrames(in)) {
            m_frames.append(f);
            if (f.opcode == 0x1
                && QJsonDocument::fromJson(f.payload).object().value(QStringLiteral("action"))
                       == QLatin1String("join_room"))
                answerJoin(socket);
            if (f.opcode == 0x9 && !m_unanswered.contains(socket))
                socket->write(frame(0xA, true, f.payload));
            if (f.opcode == 0x8)
                socket->disconnectFromHost(); // the client's close ends the connection
        }
    }

    void answerJoin(QTcpSocket *socket)
    {
        const QByteArray answer = frame(0x1, true,
                                        R"({"code":200,"action":"join_room","data":{"room_member_info":)"
                                        R"({"uasid":"10005","nickname":"viewer"}}})");
        if (m_followCount <= 0) {
            socket->write(answer);
            return;
        }
        --m_followCount;
        if (m_followDelayMs <= 0) {
            socket->write(answer + m_follow); // one write: the client reads them together
            return;
        }
        socket->write(answer);
        QTimer::singleShot(m_followDelayMs, socket, [socket, follow = m_follow] { socket->write(follow); });
    }

    void writeNextPiece()
    {
        // Writes to a connection that has ended are dropped.
        while (!m_writes.isEmpty()
               && (!m_writes.first().target || m_writes.first().target->state() != QAbstractSocket::ConnectedState)) {
            m_writes.removeFirst();
            m_writeAt = 0;
        }
        if (m_writes.isEmpty()) {
            m_writer.stop();
            return;
        }
        const Write &next = m_writes.first();
        next.target->write(next.bytes.mid(m_writeAt, next.piece));
        next.target->flush();
        m_writeAt += next.piece;
        if (m_writeAt >= next.bytes.size()) {
            m_writes.removeFirst();
            m_writeAt = 0;
        }
    }

    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_connections;
    QSet<QTcpSocket *> m_upgraded;
    QHash<QTcpSocket *, QByteArray> m_in;
    QPointer<QTcpSocket> m_newest;
    QList<QByteArray> m_requests;
    QList<ClientFrame> m_frames;
    Answer m_nextAnswer = Answer::Proper;
    QSet<QTcpSocket *> m_stopped;
    QSet<QTcpSocket *> m_unanswered;
    QByteArray m_follow;
    int m_followDelayMs = 0;
    int m_followCount = 0;
    QTimer m_writer;
    struct Write {
        QPointer<QTcpSocket> target;
        QByteArray bytes;
        qsizetype piece;
    };
    QList<Write> m_writes;
    qsizetype m_writeAt = 0;
};

} // namespace framing
