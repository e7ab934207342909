// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The media-signature endpoints of the stand-in: the user signature for the audio/video service (an access token of
// the room media server, signed with a secret the stand-in shares with that server), the room privilege string,
// the older stack's account, and the room server's address. The secret is made at random when the stand-in starts
// unless the demo hands one over; it is never logged and never leaves the stand-in except to the server's config.

#include <QObject>
#include <QUrl>

namespace standin {

class Standin;

class StandinMedia : public QObject {
    Q_OBJECT
public:
    explicit StandinMedia(Standin &standin);

    // Where clients find the room media server, and the secret its access tokens are signed with.
    void setRoomServer(const QUrl &url) { m_server = url; }
    void setTokenSecret(const QByteArray &secret) { m_secret = secret; }
    [[nodiscard]] QByteArray tokenSecret() const { return m_secret; }
    [[nodiscard]] QUrl roomServer() const { return m_server; }

    // An access token of the room server valid for validSeconds: "<expiry>,janus,<plugin>:<signature>".
    [[nodiscard]] QString signToken(qint64 validSeconds = 24 * 3600) const;

    // The stand-in's media part.
    static StandinMedia *of(Standin &standin);

private:
    Standin &m_standin;
    QUrl m_server;
    QByteArray m_secret;
};

} // namespace standin
