// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The gate in front of the room media server's WebSocket API: members reach the server only through it, on
// 127.0.0.1. The server by itself checks that a member's token was signed for the room, not for whom, and takes the
// name a publisher shows from the member; the gate binds both to the user the token was issued for:
//
// - Every request's token (and a join's room token) must carry a valid signature of the members' secret and must
//   not have expired; the gate signs it again with a secret only it and the server share, so a member's token is
//   worth nothing at the server's own port.
// - A session belongs to the user its creating token names (none for the service's token that only makes rooms).
//   Later requests on it must carry a token of the same user: a renewed token is welcome, another user's is refused.
//   A session is used only on the connection that made it (no "claim").
// - A publisher joins (and configures) only as "c:<user>" or "s:<user>" of that user, with an id the server picks;
//   a subscriber joins only on a session that has a user, with a room token of that user. Anything else is refused
//   with the rooms' "unauthorized" error (433) naming the rule.
//
// What the gate checked is what it forwards (the request is written again from what it read). Tokens are never
// logged. It runs on the thread it was moved to; everything it owns is made there by listen().

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QWebSocket;
class QWebSocketServer;

class JanusGate : public QObject {
    Q_OBJECT
public:
    // memberSecret signs the tokens the members hold; serverSecret the ones the server takes.
    JanusGate(QByteArray memberSecret, QByteArray serverSecret, QUrl server, QObject *parent = nullptr);
    ~JanusGate() override;

    // Listens on 127.0.0.1:port (0: a free one). Call on the gate's thread.
    bool listen(quint16 port);
    // Closes the port and every connection through it.
    void close();
    [[nodiscard]] quint16 port() const { return m_port; }

    // A token in the server's signed form: "<expiry>,<realm>,<descriptor>,...:<base64 HMAC-SHA1>", with the user
    // as descriptor "user=<percent-encoded id>" and the room as "room=<number>".
    struct Token {
        qint64 expiry = 0;
        QByteArray realm;
        QString user; // empty: issued to no user
        qint64 room = -1; // -1: for no room
    };
    // The token when its signature is the secret's and it has not expired; none otherwise.
    [[nodiscard]] static std::optional<Token> readToken(const QString &token, const QByteArray &secret);
    // The same token signed with another secret.
    [[nodiscard]] static QString signAgain(const QString &token, const QByteArray &secret);

private:
    class Link;
    friend class Link;

    QByteArray m_memberSecret;
    QByteArray m_serverSecret;
    QUrl m_server;
    QWebSocketServer *m_listener = nullptr;
    quint16 m_port = 0;
};
