// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Another member of a stand-in room: a plain WebSocket client that signs its URL as clients do, joins a room, sends
// room actions and keeps every message it receives.

#include "Standin.h"
#include "TestWaits.h"
#include "core/tools/PZTools.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

namespace roomtest {

class RoomPeer : public QObject {
public:
    RoomPeer(standin::Standin &standin, const QString &uasid) : m_uasid(uasid)
    {
        const QString token = standin.issueTokens(uasid).access;
        const QString query =
            QStringLiteral("platform=osx&timestamp=%1&uasid=%2").arg(QDateTime::currentSecsSinceEpoch()).arg(uasid);
        const QString signature = PZTools::md5(query + QStringLiteral("&user_access_token=") + token);
        m_url =
            QUrl(QStringLiteral("ws://127.0.0.1:%1/wsspro?%2&signature=%3").arg(standin.port()).arg(query, signature));
        connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (!message.isEmpty())
                m_received.append(message);
        });
    }

    // Connects and joins; true once the join was answered.
    bool join(const QString &roomId)
    {
        m_roomId = roomId;
        m_socket.open(m_url);
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                             TestSupport::timeoutMs()))
            return false;
        send(QStringLiteral("join_room"), QJsonValue(QString()));
        return QTest::qWaitFor([this] { return !messages(QStringLiteral("join_room")).isEmpty(); },
                               TestSupport::timeoutMs());
    }

    void send(const QString &action, const QJsonValue &params = QJsonValue())
    {
        QJsonObject envelope{{QStringLiteral("action"), action},
                             {QStringLiteral("type"), QStringLiteral("room")},
                             {QStringLiteral("room_id"), m_roomId}};
        if (!params.isUndefined() && !params.isNull())
            envelope.insert(QStringLiteral("params"), params);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
    }

    void pushLayout(const QJsonObject &raw)
    {
        send(QStringLiteral("push_layout_sync"),
             QJsonObject{{QStringLiteral("raw"), raw},
                         {QStringLiteral("reset"), QJsonObject{{QStringLiteral("layout"), QStringLiteral("normal")}}},
                         {QStringLiteral("auto_reset"), QStringLiteral("true")}});
    }
    void pushMedia(const QJsonObject &record)
    {
        send(QStringLiteral("push_media_sync"), QJsonObject{{QStringLiteral("raw"), record}});
    }

    [[nodiscard]] QList<QJsonObject> messages(const QString &action) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : m_received)
            if (m.value(QStringLiteral("action")).toString() == action)
                out.append(m);
        return out;
    }
    // The page state records received, oldest first.
    [[nodiscard]] QList<QJsonObject> pageStates() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : messages(QStringLiteral("push_media_sync")))
            out.append(m[QStringLiteral("data")][QStringLiteral("media_sync_data")].toObject());
        return out;
    }
    void clear() { m_received.clear(); }

private:
    QString m_uasid;
    QString m_roomId;
    QUrl m_url;
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
};

} // namespace roomtest
