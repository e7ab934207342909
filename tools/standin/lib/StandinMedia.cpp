// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The media-signature endpoints: "/api/v1/tlssig" (user signature, room privilege string, room server address) and
// "/api/v1/iliveaccount" (the older stack's application id and mode).
//
// Demo-data keys read here: a live's "room_id", "hosts", "setupview.is_trtc" (the cloud path), and what decides
// whether the caller may see the live at all (StandinLive.cpp).
#include "StandinMedia.h"

#include "Standin.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace standin {

namespace {
const QByteArray kPlugin = "janus.plugin.videoroom";
constexpr int kOlderStackAppId = 1400000001;

// Who makes a live's room by coming: on the cloud path whoever comes first, on the older path its first host.
bool opensRoom(const QJsonObject &live, const QString &userId)
{
    if (idText(live.value(QStringLiteral("setupview")).toObject().value(QStringLiteral("is_trtc")))
        == QLatin1String("1"))
        return true;
    const QJsonArray hosts = live.value(QStringLiteral("hosts")).toArray();
    return !hosts.isEmpty() && idText(hosts.first()) == userId;
}
} // namespace

StandinMedia::StandinMedia(Standin &standin)
    : QObject(&standin), m_standin(standin), m_rooms(new MediaRooms([this] { return sessionToken(); }, this))
{
    QByteArray secret(24, Qt::Uninitialized);
    for (char &c : secret)
        c = "abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)];
    m_secret = secret;

    HttpServer &http = standin.http();
    // The signature is issued to the caller for the caller only, and only for the room of a live it may see.
    http.routeLater(QStringLiteral("/api/v1/tlssig"), [this](const Request &r, const Responder &respond) {
        const auto caller = m_standin.caller(r);
        if (!caller)
            return respond(Standin::error(401, QStringLiteral("登录已失效")));
        if (r.param(QStringLiteral("user")) != *caller)
            return respond(Standin::error(403, QStringLiteral("无权获取该用户签名")));
        bool ok = false;
        const qint64 room = r.param(QStringLiteral("room_id")).toLongLong(&ok);
        if (!ok || room <= 0 || room > 0xffffffffLL)
            return respond(Standin::error(400, QStringLiteral("房间号无效")));
        const auto live = m_standin.liveWithRoom(quint32(room));
        if (!live)
            return respond(Standin::error(404, QStringLiteral("房间不存在")));
        if (mustSignUp(*live, *caller))
            return respond(Standin::error(403, QStringLiteral("无权进入该房间")));
        const QByteArray privilege = QMessageAuthenticationCode::hash(QByteArray::number(room) + ':' + caller->toUtf8(),
                                                                      m_secret, QCryptographicHash::Sha256)
                                         .toBase64();
        QJsonObject data{{QStringLiteral("sig"), signature(*caller, quint32(room), m_validSeconds)},
                         {QStringLiteral("server"), m_server.toString()}};
        if (r.param(QStringLiteral("webrtc")) == QLatin1String("1"))
            data.insert(QStringLiteral("privMapEncrypt"), QString::fromLatin1(privilege));
        if (!m_rooms->isEnabled() || !opensRoom(*live, *caller))
            return respond(Standin::ok(data));
        // The signature goes out once the room it is for is there.
        m_rooms->open(quint32(room), [respond, data](bool made) {
            respond(made ? Standin::ok(data) : Standin::error(503, QStringLiteral("音视频房间暂不可用")));
        });
    });
    http.route(QStringLiteral("/api/v1/iliveaccount"), [this](const Request &r) {
        if (!m_standin.caller(r))
            return Standin::error(401, QStringLiteral("登录已失效"));
        return Standin::ok(QJsonObject{{QStringLiteral("sdkappid"), QString::number(kOlderStackAppId)},
                                       {QStringLiteral("type"), QStringLiteral("ilive")},
                                       {QStringLiteral("server"), m_server.toString()}});
    });
}

void StandinMedia::setRoomServer(const QUrl &url)
{
    m_server = url;
    m_rooms->configure(m_server, m_adminKey);
}

void StandinMedia::setAdminKey(const QByteArray &key)
{
    m_adminKey = key;
    m_rooms->configure(m_server, m_adminKey);
}

QString StandinMedia::signedToken(const QByteArray &realm, const QByteArrayList &descriptors, qint64 validSeconds) const
{
    // The server's signed-token form: "<expiry>,<realm>,<descriptor>,...:<base64 HMAC-SHA1 of what precedes>".
    QByteArray data = QByteArray::number(QDateTime::currentSecsSinceEpoch() + validSeconds) + ',' + realm;
    for (const QByteArray &descriptor : descriptors)
        data += ',' + descriptor;
    const QByteArray mac = QMessageAuthenticationCode::hash(data, m_secret, QCryptographicHash::Sha1).toBase64();
    return QString::fromLatin1(data + ':' + mac);
}

QString StandinMedia::sessionToken(qint64 validSeconds) const
{
    return signedToken("janus", {kPlugin}, validSeconds);
}

QString StandinMedia::signature(const QString &userId, quint32 room, qint64 validSeconds) const
{
    // The user id is percent-encoded so that it cannot end a descriptor or the token.
    const QByteArrayList names{"room=" + QByteArray::number(room), "user=" + userId.toUtf8().toPercentEncoding()};
    return signedToken("janus", QByteArrayList{kPlugin} + names, validSeconds) + QLatin1Char(' ')
           + signedToken(kPlugin, names, validSeconds);
}

StandinMedia *StandinMedia::of(Standin &standin)
{
    return standin.findChild<StandinMedia *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace standin
