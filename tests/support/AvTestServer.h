// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The audio/video tests' servers: the stand-in (which issues the media signatures and makes the lives' rooms) and a
// private room media server on a free loopback port that checks them. signatureFor() asks the stand-in's real
// endpoint, as the console does.

#include "JanusRunner.h"
#include "Standin.h"
#include "StandinMedia.h"
#include "TestWaits.h"
#include "platform/av/LegacyAvStack.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

namespace TestSupport {

class AvTestServer {
public:
    bool start() { return m_standin.start() && startMediaServer(); }
    // The media server alone, for a test that started the stand-in itself (as TestSupport::startStandin does).
    bool startMediaServer()
    {
        media().setRoomServer(QUrl()); // set below once the server runs
        media().setAdminKey(m_adminKey);
        m_janus.setStartTimeout(timeoutMs());
        if (!m_janus.start(media().tokenSecret(), m_adminKey))
            return false;
        media().setRoomServer(QUrl(m_janus.url()));
        return true;
    }
    // Stops the media server (by its process id) and starts it again on the same address.
    void stopMediaServer() { m_janus.stop(); }
    bool restartMediaServer() { return m_janus.start(media().tokenSecret(), m_adminKey, m_janus.port()); }
    // The key the media server takes for creating rooms: the stand-in's, which tests only read to show that
    // nobody else has it.
    [[nodiscard]] QByteArray adminKey() const { return m_adminKey; }

    // Makes a room on the media server as the stand-in does for a live (for rooms of no live).
    bool openRoom(quint32 room)
    {
        int made = -1;
        media().rooms().open(room, [&made](bool ok) { made = ok; });
        return QTest::qWaitFor([&made] { return made != -1; }, 2 * standin::MediaRooms::kOpenTimeoutMs) && made == 1;
    }

    standin::Standin &standin() { return m_standin; }
    standin::StandinMedia &media() { return *standin::StandinMedia::of(m_standin); }
    JanusRunner &janus() { return m_janus; }
    [[nodiscard]] QUrl roomServer() const { return QUrl(m_janus.url()); }

    // The user signature as the stand-in's endpoint returns it for a logged-in user ("" on failure).
    QJsonObject signatureReply(const QString &userId, quint32 roomId)
    {
        const QString token = m_standin.issueTokens(userId).access;
        QUrl url(m_standin.baseUrl() + QStringLiteral("/api/v1/tlssig"));
        url.setQuery(QUrlQuery{{QStringLiteral("user"), userId},
                               {QStringLiteral("room_id"), QString::number(roomId)},
                               {QStringLiteral("webrtc"), QStringLiteral("1")},
                               {QStringLiteral("accesstoken"), token}});
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }
    QString signatureFor(const QString &userId, quint32 roomId)
    {
        return signatureReply(userId, roomId)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("sig"))
            .toString();
    }

private:
    standin::Standin m_standin;
    JanusRunner m_janus;
    const QByteArray m_adminKey = QUuid::createUuid().toByteArray(QUuid::Id128);
};

// Waits for a call of the older stack to complete (with the one time-out); true on success.
inline bool legacyCallSucceeds(const std::function<void(av::LegacySuccess, av::LegacyFailure)> &call)
{
    int result = -1;
    call([&result] { result = 0; }, [&result](const QString &, int code, const QString &) { result = code; });
    return QTest::qWaitFor([&result] { return result != -1; }, TestSupport::timeoutMs()) && result == 0;
}

} // namespace TestSupport
