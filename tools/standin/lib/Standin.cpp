// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "Standin.h"

#include "StandinMedia.h"
#include "StandinRoom.h"
#include "StandinSession.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace standin {

// Holds the state that the API areas share (the demo data, the two token tables and the CDN files)
// and answers the CDN and admin routes itself. Construction loads the demo data first and then
// lets the areas register their routes, because some of them read or extend that data while
// registering; requests are taken once start() listens. A handler usually finds its user through
// caller(), looks up records with user() or live() and wraps its answer with ok() or error(). The
// CDN key and time are set once here, so signedCdnUrl() and the CDN route agree for the object's
// whole life.
Standin::Standin(QObject *parent)
    : QObject(parent), m_http(new HttpServer(this)), m_cdnKey(QStringLiteral("standin-cdn-key")),
      m_cdnTime(QString::number(QDateTime::currentSecsSinceEpoch()))
{
    // When the resource can't be opened, m_data stays an empty object and the routes are
    // registered all the same; user() then finds nobody.
    QFile demo(QStringLiteral(":/standin/demo.json"));
    if (demo.open(QIODevice::ReadOnly))
        m_data = QJsonDocument::fromJson(demo.readAll()).object();

    registerAdminRoutes();
    registerCdnRoutes();
    registerSessionRoutes(*this);
    registerQrRoutes(*this);
    registerListRoutes(*this);
    registerLiveRoutes(*this);
    registerSurveyRoutes(*this);
    registerRecordingRoutes(*this);
    registerWebRoutes(*this);
    registerStageRoutes(*this);
    // Needs m_data filled: it appends its own lives to the loaded ones and writes the list back.
    registerCatalogRoutes(*this);
    registerGiftRoutes(*this);
    registerSlideRoutes(*this);
    new StandinRoom(*this);
    new StandinMedia(*this);
}

Standin::~Standin() = default;

bool Standin::start(quint16 port)
{
    return m_http->listen(port);
}

Reply Standin::ok(const QJsonValue &data)
{
    // The outcome travels in the body's "code". A call without an argument still sends "data":
    // null, because a default QJsonValue is null; just an undefined value leaves the key out.
    QJsonObject envelope{{QStringLiteral("code"), 200}, {QStringLiteral("error_msg"), QString()}};
    if (!data.isUndefined())
        envelope.insert(QStringLiteral("data"), data);
    return Reply::json(envelope);
}

Reply Standin::error(int code, const QString &message)
{
    return Reply::json({{QStringLiteral("code"), code}, {QStringLiteral("error_msg"), message}});
}

std::optional<QJsonObject> Standin::user(const QString &id) const
{
    // Ids are compared as text, so 10001 and "10001" in the data both match. The first match wins,
    // and the caller gets a copy: changing it does not change m_data.
    for (const QJsonValue &u : m_data.value(QStringLiteral("users")).toArray())
        if (u[QStringLiteral("id")].toVariant().toString() == id)
            return u.toObject();
    return std::nullopt;
}

std::optional<QJsonObject> Standin::live(const QString &id) const
{
    for (const QJsonValue &l : lives())
        if (l[QStringLiteral("id")].toVariant().toString() == id)
            return l.toObject();
    // Stored lives come first, so a stored live hides a generated one with the same id.
    return m_liveGenerator ? m_liveGenerator(id) : std::nullopt;
}

Standin::Tokens Standin::issueTokens(const QString &userId)
{
    // Earlier tokens of the user stay valid, so one user can hold several logins at once. The user
    // id is not checked here.
    Tokens t{QStringLiteral("at-") + QUuid::createUuid().toString(QUuid::Id128),
             QStringLiteral("rt-") + QUuid::createUuid().toString(QUuid::Id128)};
    m_accessTokens.insert(t.access, userId);
    m_refreshTokens.insert(t.refresh, userId);
    return t;
}

std::optional<QString> Standin::userForAccessToken(const QString &token) const
{
    if (auto it = m_accessTokens.constFind(token); it != m_accessTokens.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<QString> Standin::userForRefreshToken(const QString &token) const
{
    // Access and refresh tokens live in separate tables, so neither kind is accepted in place of
    // the other.
    if (auto it = m_refreshTokens.constFind(token); it != m_refreshTokens.constEnd())
        return *it;
    return std::nullopt;
}

QStringList Standin::accessTokensOf(const QString &userId) const
{
    // The table is keyed by token, so finding a user's tokens means walking all of it; the order
    // of the result is unspecified.
    QStringList tokens;
    for (auto it = m_accessTokens.constBegin(); it != m_accessTokens.constEnd(); ++it)
        if (it.value() == userId)
            tokens.append(it.key());
    return tokens;
}

void Standin::revokeTokens(const QString &userId)
{
    // Both tables must be cleared together, or a remaining refresh token would still name its user
    // after the access tokens are gone.
    m_accessTokens.removeIf([&](auto it) { return it.value() == userId; });
    m_refreshTokens.removeIf([&](auto it) { return it.value() == userId; });
}

std::optional<QString> Standin::caller(const Request &request) const
{
    // Without the parameter the lookup runs on an empty text, which matches no issued token, as
    // those start with "at-".
    return userForAccessToken(request.param(QStringLiteral("accesstoken")));
}

void Standin::putCdnFile(const QString &path, const QByteArray &content)
{
    // Replaces a file already stored under the path.
    m_cdnFiles.insert(path, content);
}

namespace {

// The signature part of a CDN address: md5(key + time + "/" + path) in hex.
QByteArray cdnDigest(const QString &key, const QString &time, const QString &path)
{
    // The signing and the checking side both come through here, so a change of the formula keeps
    // them in step.
    return QCryptographicHash::hash((key + time + QLatin1Char('/') + path).toUtf8(), QCryptographicHash::Md5).toHex();
}

// The whole file, or the one byte range "bytes=a-b" / "bytes=a-" a player asks for when it seeks.
Reply rangeReply(const Request &request, const QByteArray &content, const QByteArray &type)
{
    const QByteArray range = request.headers.value("range").trimmed();
    const qint64 size = content.size();
    // Several ranges at once, or a malformed one, are not refused: they fall through to the whole
    // file with 200.
    if (range.startsWith("bytes=") && !range.contains(',')) {
        const QList<QByteArray> ends = range.mid(6).split('-');
        bool firstOk = false;
        bool lastOk = true;
        // A suffix range such as "bytes=-500" has an empty first part, which fails to parse, so it
        // also gets the whole file.
        const qint64 first = ends.value(0).toLongLong(&firstOk);
        const qint64 last = ends.value(1).isEmpty() ? size - 1 : ends.value(1).toLongLong(&lastOk);
        if (ends.size() == 2 && firstOk && lastOk && first >= 0 && first < size && last >= first) {
            // An end past the file is cut to its last byte: for 1000 bytes, "bytes=900-2000" sends
            // 100 bytes as "bytes 900-999/1000". Both ends are inclusive, hence the + 1 below.
            const qint64 end = qMin(last, size - 1);
            Reply reply = Reply::raw(206, content.mid(first, end - first + 1), type);
            const QByteArray contentRange =
                "bytes " + QByteArray::number(first) + '-' + QByteArray::number(end) + '/' + QByteArray::number(size);
            reply.headers.append(qMakePair(QByteArray("Content-Range"), contentRange));
            reply.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
            return reply;
        }
    }
    Reply reply = Reply::raw(200, content, type);
    reply.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    return reply;
}

} // namespace

QString Standin::signedCdnUrl(const QString &path) const
{
    // The path is signed exactly as it is put into the address; the route hashes the path it
    // receives, so both texts must be the same.
    const QByteArray digest = cdnDigest(m_cdnKey, m_cdnTime, path);
    return cdnUrl() + QLatin1Char('/') + m_cdnTime + QLatin1Char('/') + QString::fromLatin1(digest) + QLatin1Char('/')
           + path;
}

QString Standin::avatarAddress(const QJsonObject &user) const
{
    const QString avatar = user.value(QStringLiteral("avatar")).toString();
    // The "://" tells a full address from a bare CDN path such as "avatars/1.png".
    if (avatar.isEmpty() || avatar.contains(QLatin1String("://")))
        return avatar;
    return signedCdnUrl(avatar);
}

void Standin::registerCdnRoutes()
{
    // <cdn_url>/<cdn_time>/<md5(key + time + "/" + path)>/<path>; anything else is refused with 403.
    m_http->route(QStringLiteral("/cdn/"), [this](const Request &request) {
        // Drops "/cdn/". The path is taken from the third section to the end, so its own slashes
        // survive: "T/D/lives/1/timeline.json" gives "lives/1/timeline.json".
        const QString rest = request.path.mid(5);
        const QString time = rest.section(QLatin1Char('/'), 0, 0);
        const QString digest = rest.section(QLatin1Char('/'), 1, 1);
        const QString path = rest.section(QLatin1Char('/'), 2);
        const QByteArray expected = cdnDigest(m_cdnKey, time, path);
        // The time is compared as well, since the digest is computed from the time in the request
        // and would match for another time signed with the same key.
        if (time != m_cdnTime || digest.toLatin1() != expected)
            return Reply::raw(403, "bad signature");
        auto it = m_cdnFiles.constFind(path);
        if (it == m_cdnFiles.constEnd()) {
            // Pictures are drawn on first request and then kept like stored files, so later
            // changes of the demo data don't alter one already served.
            const auto picture = demoPicture(*this, path);
            if (!picture)
                return Reply::raw(404, "no such file");
            it = m_cdnFiles.insert(path, *picture);
        }
        // The type follows the path's ending, not the content, and the comparison is
        // case-sensitive.
        QByteArray type = "application/octet-stream";
        if (path.endsWith(QLatin1String(".json")))
            type = "application/json";
        else if (path.endsWith(QLatin1String(".png")))
            type = "image/png";
        else if (path.endsWith(QLatin1String(".jpg")))
            type = "image/jpeg";
        else if (path.endsWith(QLatin1String(".mp4")))
            type = "video/mp4";
        return rangeReply(request, *it, type);
    });
}

void Standin::registerAdminRoutes()
{
    // POST /__admin/fault  path=<api path>&kind=error|raw|status|delay|drop|stall&code=&message=&body=&ms=&count=
    m_http->route(QStringLiteral("/__admin/fault"), [this](const Request &r) {
        static const QHash<QString, Fault::Kind> kinds{
            {QStringLiteral("error"), Fault::ApiError},    {QStringLiteral("raw"), Fault::RawBody},
            {QStringLiteral("status"), Fault::HttpStatus}, {QStringLiteral("delay"), Fault::Delay},
            {QStringLiteral("drop"), Fault::Drop},         {QStringLiteral("stall"), Fault::Stall}};
        const QString kind = r.param(QStringLiteral("kind"));
        if (r.param(QStringLiteral("path")).isEmpty() || !kinds.contains(kind))
            return error(400, QStringLiteral("path and a known kind are needed"));
        Fault f;
        f.kind = kinds.value(kind);
        f.code = r.has(QStringLiteral("code")) ? r.param(QStringLiteral("code")).toInt() : 500;
        f.message = r.param(QStringLiteral("message"));
        f.body = r.param(QStringLiteral("body")).toUtf8();
        f.delayMs = r.param(QStringLiteral("ms")).toInt();
        // A count that is zero, negative or not a number becomes 1. A missing "ms" simply reads as
        // 0.
        f.count = r.has(QStringLiteral("count")) ? qMax(1, r.param(QStringLiteral("count")).toInt()) : 1;
        m_http->addFault(r.param(QStringLiteral("path")), f);
        return ok();
    });
    m_http->route(QStringLiteral("/__admin/reset"), [this](const Request &) {
        // Clears faults and recorded requests; tokens, lives and CDN files stay as they are.
        m_http->clearFaults();
        m_http->clearRequests();
        return ok();
    });
    // Tokens for a demo user without going through a login.
    m_http->route(QStringLiteral("/__admin/tokens"), [this](const Request &r) {
        const QString userId = r.param(QStringLiteral("user_id"));
        if (!user(userId))
            return error(404, QStringLiteral("no such user"));
        const Tokens t = issueTokens(userId);
        return ok(QJsonObject{{QStringLiteral("user_access_token"), t.access},
                              {QStringLiteral("user_refresh_token"), t.refresh}});
    });
}

QString idText(const QJsonValue &value)
{
    // A missing field gives an empty text.
    return value.toVariant().toString();
}

bool idListed(const QJsonValue &ids, const QString &userId)
{
    // Anything but an array counts as an empty list, so the answer is false.
    const QJsonArray list = ids.toArray();
    return std::any_of(list.begin(), list.end(), [&](const QJsonValue &id) { return idText(id) == userId; });
}

bool isLiveAdmin(const QJsonObject &live, const QString &userId)
{
    // A live with neither list, such as a generated one, has no admin.
    return idListed(live.value(QStringLiteral("hosts")), userId)
           || idListed(live.value(QStringLiteral("comperes")), userId);
}

} // namespace standin
