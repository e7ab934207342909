// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The service's side of the room media server: one session over the server's WebSocket API, through which the
// lives' media rooms are created with the server's admin key. Each room gets a secret of its own, made at random and
// held only here, so that nobody else can change or destroy the room, kick or mute its members or forward its media;
// members are let in by access tokens signed for that one room, which the room is made to require. The server forgets
// rooms made at run time when it stops: once it answers again, every room made before is made again.
//
// Neither the admin key nor a room's secret is ever logged.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class QWebSocket;

namespace standin {

class MediaRooms : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    // The access token the session with the server is opened with (the same kind the members get).
    using TokenSource = std::function<QString()>;

    MediaRooms(TokenSource token, QObject *parent = nullptr);
    ~MediaRooms() override;

    // The server (ws:// on loopback or wss://) and the key creating a room takes. Rooms are made only with both.
    void configure(const QUrl &server, const QByteArray &adminKey);
    [[nodiscard]] bool isEnabled() const { return m_server.isValid() && !m_adminKey.isEmpty(); }

    // Makes the room, or finds it made. done(true) once it exists on the server; done(false) when the server refused
    // it or did not answer in time. Calls done later, never from inside open().
    void open(quint32 room, Done done);
    [[nodiscard]] bool isOpen(quint32 room) const { return m_rooms.value(room).open; }

    // The rooms' parameters besides number, secret and admission: for a conference of up to 64 senders with
    // Opus sound and VP8 or H.264 pictures, members told of each other as they come.
    [[nodiscard]] static QJsonObject roomParameters();

    static constexpr int kOpenTimeoutMs = 8000;

private:
    struct Room {
        QByteArray secret;
        bool open = false;
        bool creating = false;
        QList<Done> waiting;
    };

    void connectServer();
    void onConnected();
    void onDisconnected();
    // Forgets the session with the server (the rooms are no longer known to be there).
    void dropConnection();
    void createRoom(quint32 room);
    void finish(quint32 room, bool ok);
    void send(QJsonObject request, std::function<void(const QJsonObject &reply)> done = {});
    void onText(const QString &text);

    TokenSource m_token;
    QUrl m_server;
    QByteArray m_adminKey;
    QWebSocket *m_socket = nullptr;
    qint64 m_session = 0;
    qint64 m_handle = 0;
    quint64 m_nextTransaction = 1;
    QHash<QString, std::function<void(const QJsonObject &)>> m_pending;
    QHash<quint32, Room> m_rooms;
    QTimer m_keepAlive;
    QTimer m_retry;
};

} // namespace standin
