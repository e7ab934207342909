// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "StandinSession.h"

#include "Standin.h"

#include <QDateTime>

namespace standin {
namespace {

// The slicing agreed with the client (its default settings "settings/cdnKeySliceCuts" and
// "settings/cdnKeySliceOrder"): cut positions of the client's text, and the order the client joins the slices in.
constexpr int kSliceCuts[3] = {6, 11, 19};
constexpr int kSliceOrder[4] = {2, 0, 3, 1};

constexpr int kDefaultTokenErrorCode = 401;

// Gives the caller's user id, or fills `refusal` and gives nullopt. `refusal` is written only on
// failure, so a handler must test the result before it returns that reply.
std::optional<QString> requireCaller(Standin &standin, const Request &request, Reply &refusal)
{
    if (auto user = standin.caller(request))
        return user;
    // Looked up on each refusal, so a changed code takes effect with the next request.
    const QJsonValue code = standin.data().value(QStringLiteral("token_error_code"));
    refusal = Standin::error(code.isDouble() ? code.toInt() : kDefaultTokenErrorCode, QStringLiteral("请重新登录"));
    return std::nullopt;
}

QJsonObject tokensReply(const Standin::Tokens &tokens)
{
    return {{QStringLiteral("user_access_token"), tokens.access},
            {QStringLiteral("user_refresh_token"), tokens.refresh}};
}

} // namespace

// Builds the text backwards from what the client does: it cuts `plain` into the pieces the client
// will join and stores them by slice index. The client's cuts at 6, 11 and 19 fall in the right
// places only if `plain` has at least 19 characters.
QString scrambleCdnKey(const QString &key, const QString &time)
{
    const QString plain = QString::fromLatin1((key + QStringLiteral("||") + time).toUtf8().toBase64());
    // Slice lengths of the client's text; the client joins them in kSliceOrder to get `plain` back.
    const qsizetype lengths[4] = {kSliceCuts[0], kSliceCuts[1] - kSliceCuts[0], kSliceCuts[2] - kSliceCuts[1],
                                  qMax<qsizetype>(0, plain.size() - kSliceCuts[2])};
    QString slices[4];
    // With a 40-character `plain` the lengths are 6, 5, 8 and 21. The loop gives characters 0-7 to
    // slice 2, 8-13 to slice 0, 14-34 to slice 3 and 35-39 to slice 1. Sent as 0, 1, 2, 3 and
    // joined by the client as 2, 0, 3, 1, they make `plain` again.
    qsizetype position = 0;
    for (int index : kSliceOrder) {
        slices[index] = plain.mid(position, lengths[index]);
        position += lengths[index];
    }
    // The second Base64 pass covers the reordered text, so the client must decode once before it
    // cuts and once more after it joins.
    return QString::fromLatin1((slices[0] + slices[1] + slices[2] + slices[3]).toLatin1().toBase64());
}

void registerSessionRoutes(Standin &standin)
{
    HttpServer &http = standin.http();
    Standin *s = &standin;

    http.route(QStringLiteral("/api/v1/server/timestamp"), [s](const Request &) {
        const qint64 now =
            QDateTime::currentSecsSinceEpoch() + s->data().value(QStringLiteral("server_time_offset")).toInteger();
        // Lets a test send the same seconds as a JSON string instead of a number.
        if (s->data().value(QStringLiteral("server_time_as_text")).toBool())
            return Standin::ok(QString::number(now));
        return Standin::ok(now);
    });

    http.route(QStringLiteral("/api/v1/userview"), [s](const Request &request) {
        Reply refusal;
        const auto userId = requireCaller(*s, request, refusal);
        if (!userId)
            return refusal;
        // The token can be accepted while its user id has no user record; that case gets 404, not
        // the login refusal.
        auto user = s->user(*userId);
        if (!user)
            return Standin::error(404, QStringLiteral("用户不存在"));
        return Standin::ok(userDetail(*s, *user));
    });

    http.route(QStringLiteral("/api/v1/cdnhostkey"), [s](const Request &request) {
        Reply refusal;
        if (!requireCaller(*s, request, refusal))
            return refusal;
        return Standin::ok(QJsonObject{{QStringLiteral("url"), s->cdnUrl()},
                                       {QStringLiteral("key"), scrambleCdnKey(s->cdnKey(), s->cdnTime())}});
    });

    // Sent at start-up before any login: a missing token is fine.
    http.route(QStringLiteral("/api/v1/devices"), [](const Request &request) {
        // Tests for null, not for empty: an empty but non-null value passes.
        if (request.param(QStringLiteral("uuid")).isNull() || request.param(QStringLiteral("systemversion")).isNull())
            return Standin::error(400, QStringLiteral("参数错误"));
        return Standin::ok();
    });

    http.route(QStringLiteral("/api/v1/refreshtoken"), [s](const Request &request) {
        const auto userId = s->userForRefreshToken(request.param(QStringLiteral("user_refresh_token")));
        if (!userId)
            return Standin::error(kDefaultTokenErrorCode, QStringLiteral("请重新登录"));
        return Standin::ok(tokensReply(s->issueTokens(*userId)));
    });

    http.route(QStringLiteral("/desktop/v1/launchlogin"), [s](const Request &request) {
        QJsonObject launchTokens = s->data().value(QStringLiteral("launch_tokens")).toObject();
        const QString token = request.param(QStringLiteral("launch_token"));
        // Going through QVariant accepts ids stored as numbers too: 42 becomes "42", where
        // QJsonValue::toString() would give an empty string.
        const QString userId = launchTokens.value(token).toVariant().toString();
        if (token.isEmpty() || userId.isEmpty() || !s->user(userId))
            return Standin::error(403, QStringLiteral("登录链接已失效"));
        // `launchTokens` is a copy, so the removal counts only once it is written back below. This
        // makes a launch token good for one login; a refused attempt leaves the stored tokens as
        // they were.
        launchTokens.remove(token);
        s->data().insert(QStringLiteral("launch_tokens"), launchTokens);
        return Standin::ok(tokensReply(s->issueTokens(userId)));
    });

    // Test-only: redirect?status=<3xx>&to=<URL> answers with that redirect.
    http.route(QStringLiteral("/test/redirect"), [](const Request &request) {
        Reply reply = Reply::raw(request.param(QStringLiteral("status")).toInt(), QByteArray());
        reply.headers.append({"Location", request.param(QStringLiteral("to")).toUtf8()});
        return reply;
    });

    // Test-only: answers with the method, the parameters and the file parts it received.
    http.route(QStringLiteral("/test/echo"), [](const Request &request) {
        QJsonObject params;
        for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
            params.insert(it.key(), it.value());
        QJsonArray files;
        // File content is decoded as UTF-8, so bytes that are not valid UTF-8 do not come back
        // unchanged.
        for (const FilePart &file : request.files)
            files.append(QJsonObject{{QStringLiteral("name"), file.name},
                                     {QStringLiteral("fileName"), file.fileName},
                                     {QStringLiteral("contentType"), file.contentType},
                                     {QStringLiteral("content"), QString::fromUtf8(file.data)}});
        // The query stays percent-encoded, which lets a test check how the client escaped it.
        return Standin::ok(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                                       {QStringLiteral("query"), request.query.toString(QUrl::FullyEncoded)},
                                       {QStringLiteral("params"), params},
                                       {QStringLiteral("files"), files}});
    });
}

} // namespace standin
