// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A room server on a plain blocking socket, run on a thread of its own: it takes one connection, answers its upgrade,
// writes what it is given, and reads what the client sends until the client ends the connection, telling an orderly
// end (FIN) from a reset (RST), which a Qt socket reports alike. For what a server sees of the client's ending, and
// for benchmarks whose server must not share the client's thread.

#include "FrameServer.h"

#include "signalling/connection/RoomWebSocket.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace framing {

class RawPeer {
public:
    enum class End { Orderly, Reset, TimedOut };

    RawPeer() = default;
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;
    ~RawPeer()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // Listens on 127.0.0.1 at a free port.
    bool listen()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        return true;
    }
    [[nodiscard]] quint16 port() const { return m_port; }

    // Takes one connection and answers its upgrade; false when none came within `timeoutMs`.
    bool acceptUpgrade(int timeoutMs)
    {
        if (!waitReadable(m_listener, timeoutMs))
            return false;
        m_connection = ::accept(m_listener, nullptr, nullptr);
        if (m_connection < 0)
            return false;
        QByteArray request;
        while (!request.contains("\r\n\r\n")) {
            char buffer[1024];
            if (!waitReadable(m_connection, timeoutMs))
                return false;
            const ssize_t got = ::recv(m_connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            request.append(buffer, got);
        }
        m_received = request.mid(request.indexOf("\r\n\r\n") + 4);
        QByteArray key;
        for (const QByteArray &line : request.split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        return write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Accept: "
                     + RoomWebSocket::acceptFor(key) + "\r\n\r\n");
    }

    // Writes all of `bytes`, waiting while the client does not take them; false once the client is gone.
    bool write(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t sent = ::send(m_connection, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            at += sent;
        }
        return true;
    }

    // Reads until the client ends the connection or `timeoutMs` passes without anything read; how it ended.
    End readToEnd(int timeoutMs)
    {
        for (;;) {
            if (!waitReadable(m_connection, timeoutMs))
                return End::TimedOut;
            char buffer[16384];
            const ssize_t got = ::recv(m_connection, buffer, sizeof(buffer), 0);
            if (got == 0)
                return End::Orderly;
            if (got < 0)
                return errno == ECONNRESET ? End::Reset : End::TimedOut;
            m_received.append(buffer, got);
        }
    }

    // Ends the connection in order.
    void closeConnection()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        m_connection = -1;
    }

    // The frames the client sent so far.
    [[nodiscard]] QList<FrameServer::ClientFrame> frames() const
    {
        QByteArray in = m_received;
        return FrameServer::takeFrames(in);
    }

private:
    static bool waitReadable(int fd, int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }

    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
    QByteArray m_received;
};

} // namespace framing
