// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One session with the room media server over its WebSocket API: create the session, attach plugin handles, send
// requests (optionally with a session description) and trickle candidates; events come back per handle. Keeps the
// session alive while open. Every request carries the access token; it is never logged.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class QWebSocket;

namespace av {

// The media server's plugin that carries rooms, their publishers and subscriptions.
inline const QString kVideoRoomPlugin = QStringLiteral("janus.plugin.videoroom");

class JanusConnection : public QObject {
    Q_OBJECT
public:
    explicit JanusConnection(QObject *parent = nullptr);
    ~JanusConnection() override;

    // Connects to a ws:// (loopback only) or wss:// address and creates a session. ready() or failed() follows.
    void open(const QUrl &url, const QString &token);
    void close();
    [[nodiscard]] bool isReady() const { return m_sessionId != 0; }
    // The token later requests carry (a renewed one of the same user).
    void setToken(const QString &token) { m_token = token; }

    using Reply = std::function<void(const QJsonObject &reply)>;
    // Attaches the plugin; done gets the handle id, or 0 on failure.
    void attach(const QString &plugin, std::function<void(qint64 handle)> done);
    void detach(qint64 handle);
    // Sends a plugin request. done gets the plugin's synchronous answer or its first event for this transaction.
    void message(qint64 handle, const QJsonObject &body, const QJsonObject &jsep = {}, Reply done = {});
    void trickle(qint64 handle, int mlineIndex, const QString &candidate);
    void trickleCompleted(qint64 handle);

    static constexpr qint64 kMaxMessageBytes = 1 << 20;

signals:
    void ready();
    // code: the server's error code, or 0 when it could not be reached.
    void failed(int code, const QString &reason);
    // The session ended after it was ready (server gone, session timed out).
    void lost();
    // An asynchronous event for a handle: plugin data (may be empty) and an optional session description.
    void event(qint64 handle, const QJsonObject &data, const QJsonObject &jsep);
    void remoteCandidate(qint64 handle, int mlineIndex, const QString &candidate);
    // webrtcup, hangup, media, slowlink: the whole message.
    void handleState(qint64 handle, const QString &kind, const QJsonObject &message);

private:
    QString send(QJsonObject request, Reply done = {});
    void onText(const QString &text);
    void fail(int code, const QString &reason);
    void dropSocket();

    QWebSocket *m_socket = nullptr;
    QString m_token;
    qint64 m_sessionId = 0;
    quint64 m_nextTransaction = 1;
    QHash<QString, Reply> m_pending;
    QTimer m_keepAlive;
    bool m_closing = false;
};

} // namespace av
