// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The media-signature endpoints: "/api/v1/tlssig" (user signature, room privilege string, room server address) and
// "/api/v1/iliveaccount" (the older stack's application id and mode).
#include "StandinMedia.h"

#include "Standin.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace standin {

namespace {
const char *const kPlugin = "janus.plugin.videoroom";
constexpr int kOlderStackAppId = 1400000001;
} // namespace

StandinMedia::StandinMedia(Standin &standin)
    : QObject(&standin)
    , m_standin(standin)
{
    QByteArray secret(24, Qt::Uninitialized);
    for (char &c : secret)
        c = "abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)];
    m_secret = secret;

    HttpServer &http = standin.http();
    // The signature is issued to the caller for the caller only.
    http.route(QStringLiteral("/api/v1/tlssig"), [this](const Request &r) {
        const auto caller = m_standin.caller(r);
        if (!caller)
            return Standin::error(401, QStringLiteral("登录已失效"));
        if (r.param(QStringLiteral("user")) != *caller)
            return Standin::error(403, QStringLiteral("无权获取该用户签名"));
        bool ok = false;
        const qint64 room = r.param(QStringLiteral("room_id")).toLongLong(&ok);
        if (!ok || room <= 0 || room > 0xffffffffLL)
            return Standin::error(400, QStringLiteral("房间号无效"));
        const QByteArray privilege = QMessageAuthenticationCode::hash(QByteArray::number(room) + ':' + caller->toUtf8(),
                                                                      m_secret, QCryptographicHash::Sha256)
                                         .toBase64();
        QJsonObject data{{QStringLiteral("sig"), signToken()}, {QStringLiteral("server"), m_server.toString()}};
        if (r.param(QStringLiteral("webrtc")) == QLatin1String("1"))
            data.insert(QStringLiteral("privMapEncrypt"), QString::fromLatin1(privilege));
        return Standin::ok(data);
    });
    http.route(QStringLiteral("/api/v1/iliveaccount"), [this](const Request &r) {
        if (!m_standin.caller(r))
            return Standin::error(401, QStringLiteral("登录已失效"));
        return Standin::ok(QJsonObject{{QStringLiteral("sdkappid"), QString::number(kOlderStackAppId)},
                                       {QStringLiteral("type"), QStringLiteral("ilive")},
                                       {QStringLiteral("server"), m_server.toString()}});
    });
}

QString StandinMedia::signToken(qint64 validSeconds) const
{
    const QByteArray data =
        QByteArray::number(QDateTime::currentSecsSinceEpoch() + validSeconds) + ",janus," + kPlugin;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(data, m_secret, QCryptographicHash::Sha1).toBase64();
    return QString::fromLatin1(data + ':' + signature);
}

StandinMedia *StandinMedia::of(Standin &standin)
{
    return standin.findChild<StandinMedia *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace standin
