// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The media-signature endpoints of the stand-in: the user signature for the audio/video service, the room privilege
// string, the older stack's account, and the room server's address.
//
// The signature is issued to a member of a live for that live's room: two access tokens of the room media server,
// signed with a secret the stand-in shares with that server, both naming the room and the user. The first opens a
// session with the server; the second lets its holder into that one room and no other. The stand-in also makes the
// lives' rooms there (MediaRooms), with the server's admin key: on the cloud path when any member asks for the
// room's signature, on the older path when the live's first host does (until then the others hear that the host has
// not come). The token secret is made at random when the stand-in starts unless the demo hands one over; without an
// admin key no room is made. Neither is ever logged, nor leaves the stand-in except to the server's configuration.
//
// A signature lasts a few hours (kValidSeconds), not the whole day: a member who stays in the live asks for a new one
// before it ends, as the client does, and one that leaves the live cannot come back with it hours later. The server's
// gate holds a session to the user its token names and lets that user publish only under its own names.

#include "StandinMediaRooms.h"

#include <QObject>
#include <QUrl>

namespace standin {

class Standin;

class StandinMedia : public QObject {
    Q_OBJECT
public:
    explicit StandinMedia(Standin &standin);

    // Where clients find the room media server, the secret its access tokens are signed with, and the key creating
    // a room on it takes.
    void setRoomServer(const QUrl &url);
    void setTokenSecret(const QByteArray &secret) { m_secret = secret; }
    void setAdminKey(const QByteArray &key);
    [[nodiscard]] QByteArray tokenSecret() const { return m_secret; }
    [[nodiscard]] QUrl roomServer() const { return m_server; }
    // How long the signatures the endpoint issues last (tests shorten it to see them renewed).
    void setValidSeconds(qint64 seconds) { m_validSeconds = seconds; }
    [[nodiscard]] qint64 validSeconds() const { return m_validSeconds; }

    // The user signature of a user for a room, valid for validSeconds: "<session token> <room token>", where the
    // session token is "<expiry>,janus,janus.plugin.videoroom,room=<room>,user=<user>:<signature>" and the room
    // token "<expiry>,janus.plugin.videoroom,room=<room>,user=<user>:<signature>" (the user id percent-encoded).
    [[nodiscard]] QString signature(const QString &userId, quint32 room, qint64 validSeconds = kValidSeconds) const;
    // A session token naming no room: enough to talk to the server, never to enter a room.
    [[nodiscard]] QString sessionToken(qint64 validSeconds = kValidSeconds) const;

    [[nodiscard]] MediaRooms &rooms() { return *m_rooms; }

    // The stand-in's media part.
    static StandinMedia *of(Standin &standin);

    static constexpr qint64 kValidSeconds = 3 * 3600;

private:
    [[nodiscard]] QString signedToken(const QByteArray &realm, const QByteArrayList &descriptors,
                                      qint64 validSeconds) const;

    Standin &m_standin;
    QUrl m_server;
    QByteArray m_secret;
    QByteArray m_adminKey;
    MediaRooms *m_rooms = nullptr;
    qint64 m_validSeconds = kValidSeconds;
};

} // namespace standin
