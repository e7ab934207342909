// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The product's web pages that the client shows (company page, notices, feedback, pre-meeting test, check-in form),
// as small pages with a button for every bridge command; the demo company's portal, a page as a person sees it; the
// check-in query; and the user-name and meeting-number logins with the meeting detail and time check.
#include "Standin.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace standin {
namespace {

// Largest gap in seconds, in either direction, between the timestamp of a meeting-number login and
// this machine's clock. A gap of exactly 300 still passes.
constexpr qint64 kWebinarClockSkewSeconds = 300;

// Reads a file from the Qt resources built into the binary. A name that cannot be opened gives an
// empty array rather than an error, so the routes below then answer 200 with an empty body.
QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/standin/web/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Fills the three markers of page.html. Each text is escaped here, so callers pass plain text; one
// escaped beforehand would show its entities on the page.
Reply page(const QString &title, const QString &detail, const QString &other)
{
    QString html = QString::fromUtf8(resource(QStringLiteral("page.html")));
    html.replace(QStringLiteral("{{TITLE}}"), htmlEscaped(title));
    html.replace(QStringLiteral("{{DETAIL}}"), htmlEscaped(detail));
    html.replace(QStringLiteral("{{OTHER}}"), htmlEscaped(other));
    return Reply::raw(200, html.toUtf8(), "text/html; charset=utf-8");
}

// The demo company's portal: its name, its recent lives (on air, upcoming, then replays; those with a cover) and the
// data its buttons send, written into the page as one JSON object.
Reply portalPage(Standin &standin)
{
    const QString company =
        standin.data().value(QStringLiteral("company")).toObject().value(QStringLiteral("title")).toString();
    QList<QJsonObject> shown;
    for (const QJsonValue &value : standin.lives()) {
        const QJsonObject live = value.toObject();
        const QString status = idText(live.value(QStringLiteral("live_status")));
        // The empty check has to stay: contains() is true for an empty string, so a live without a
        // status would otherwise count as one of "1", "2" or "3".
        if (!live.value(QStringLiteral("img_thumb")).toString().isEmpty() && !status.isEmpty()
            && QStringLiteral("123").contains(status))
            shown.append(live);
    }
    // The position in "213" is the sort key: status 2 gives 0, status 1 gives 1 and status 3 gives
    // 2. To change the order of the groups, change the order of the digits.
    const auto rank = [](const QJsonObject &live) {
        return QStringLiteral("213").indexOf(idText(live.value(QStringLiteral("live_status"))));
    };
    // The stable sort keeps the order of lives() within one status. Statuses 3, 1, 2, 1 come out
    // as 2, 1, 1, 3, with the two lives of status 1 still in their first order.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const QJsonObject &a, const QJsonObject &b) { return rank(a) < rank(b); });
    constexpr qsizetype kShownLives = 6;
    QJsonArray lives;
    // The cut comes after the sort, so when there are more than six lives the ones of status 3
    // drop out first. With fewer than six, mid() gives what there is. The page gets only the
    // fields named here, and the stored cover path goes out as a signed address.
    for (const QJsonObject &live : shown.mid(0, kShownLives))
        lives.append(QJsonObject{
            {QStringLiteral("id"), idText(live.value(QStringLiteral("id")))},
            {QStringLiteral("title"), live.value(QStringLiteral("title"))},
            {QStringLiteral("start_time"), live.value(QStringLiteral("start_time"))},
            {QStringLiteral("live_status"), idText(live.value(QStringLiteral("live_status")))},
            {QStringLiteral("cover"), standin.signedCdnUrl(live.value(QStringLiteral("img_thumb")).toString())}});
    // "创建直播": an interactive live, its departments and speakers from the company settings, viewing open to the
    // company by default with the usual choices.
    const QJsonObject create{
        {QStringLiteral("pushlivetype"), QStringLiteral("2")},
        {QStringLiteral("disease_ids"), QString()},
        {QStringLiteral("accesstype"), QJsonObject{{QStringLiteral("visible"), QStringLiteral("1")},
                                                   {QStringLiteral("type"), QStringLiteral("5")},
                                                   {QStringLiteral("passwrod"), QString()},
                                                   {QStringLiteral("option"), QJsonArray{1, 2, 3, 5}}}}};
    const QJsonObject portal{{QStringLiteral("company"), company},
                             {QStringLiteral("lives"), lives},
                             {QStringLiteral("departments"), catalogDepartments()},
                             {QStringLiteral("create"), create}};
    // Inside a script element: no "<" may close it.
    QString json = QString::fromUtf8(QJsonDocument(portal).toJson(QJsonDocument::Compact));
    json.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    QString html = QString::fromUtf8(resource(QStringLiteral("portal.html")));
    html.replace(QStringLiteral("{{TITLE}}"), htmlEscaped(company));
    // The JSON goes in last, so a live's title that happens to contain the title marker stays as
    // it is.
    html.replace(QStringLiteral("{{PORTAL}}"), json);
    return Reply::raw(200, html.toUtf8(), "text/html; charset=utf-8");
}

// Whether the page was opened with a valid access token, as the real site shows the signed-in state.
QString signedInText(Standin &standin, const Request &request)
{
    // No caller is not an error here: the page is still served and only its text differs, while
    // the API routes below answer 401 in that case.
    const auto user = standin.caller(request);
    return user ? QStringLiteral("已登录用户 %1").arg(*user) : QStringLiteral("未登录");
}

// Finds the first user whose field holds exactly this value, with case counting. The field has to
// be stored as a JSON string, since toString() gives an empty text for a number. The result is a
// copy, so changing it leaves the stored user alone.
std::optional<QJsonObject> userWhere(Standin &standin, const QString &field, const QString &value)
{
    // A user without the field reads as an empty string, so an empty value would match the first
    // such user.
    if (value.isEmpty())
        return std::nullopt;
    for (const QJsonValue &u : standin.data().value(QStringLiteral("users")).toArray())
        if (u[field].toString() == value)
            return u.toObject();
    return std::nullopt;
}

// The common end of both logins: issues a token pair for the user's id and sends it with the
// user's details. It checks nothing itself, so call it only once the login has been accepted.
Reply loginReply(Standin &standin, const QJsonObject &user)
{
    const Standin::Tokens tokens = standin.issueTokens(idText(user.value(QStringLiteral("id"))));
    return Standin::ok(QJsonObject{{QStringLiteral("user_detail"), userDetail(standin, user)},
                                   {QStringLiteral("user_access_token"), tokens.access},
                                   {QStringLiteral("user_refresh_token"), tokens.refresh}});
}

} // namespace

// Joins the four parts with dashes and gives the SHA-256 of the UTF-8 text as 64 lower-case hex
// digits. Key "k", appid "a", timestamp "100" and content "c" hash the text "k-a-100-c". The
// timestamp goes in as text, so "0100" signs differently from "100". Both sides must keep the same
// order and separators.
QString webinarSignature(const QString &key, const QString &appid, const QString &timestamp, const QString &content)
{
    const QString text = key + QLatin1Char('-') + appid + QLatin1Char('-') + timestamp + QLatin1Char('-') + content;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Merges web.json into the shared data, then registers the routes. The handlers look the data up
// on each request instead of keeping parts of it from registration.
void registerWebRoutes(Standin &standin)
{
    HttpServer &http = standin.http();
    // The handlers run after this function has returned and hold this pointer, so the Standin must
    // outlive them.
    Standin *s = &standin;
    QFile file(QStringLiteral(":/standin/web.json"));
    const QJsonObject web =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    // The merge works on top-level keys: a key in web.json replaces the whole value already stored
    // under it, such as a complete list of users. A missing or malformed file gives an empty
    // object and changes nothing.
    for (auto it = web.begin(); it != web.end(); ++it)
        standin.data().insert(it.key(), it.value());

    // ---- pages ----------------------------------------------------------------------------------------------------
    http.route(QStringLiteral("/web/commands.js"), [](const Request &) {
        return Reply::raw(200, resource(QStringLiteral("commands.js")), "text/javascript; charset=utf-8");
    });
    http.route(QStringLiteral("/web/portal.js"), [](const Request &) {
        return Reply::raw(200, resource(QStringLiteral("portal.js")), "text/javascript; charset=utf-8");
    });
    // The company's portal as a person sees it (the demo's company page); "/company/" is the page with a button for
    // every bridge command (the tests' company page).
    http.route(QStringLiteral("/portal/"), [s](const Request &) { return portalPage(*s); });
    http.route(QStringLiteral("/company/"), [s](const Request &r) {
        const QJsonObject company = s->data().value(QStringLiteral("company")).toObject();
        // The address is put together while answering, when the server is already listening and
        // its port is settled, not at registration.
        return page(company.value(QStringLiteral("title")).toString(), signedInText(*s, r),
                    s->baseUrl() + QStringLiteral("/web/livetest"));
    });
    http.route(QStringLiteral("/api/v1/systemnoticedetail"), [s](const Request &r) {
        // The id is only shown, not looked up, so any id gets a page. It comes straight from the
        // request and relies on the escaping in page().
        return page(QStringLiteral("系统消息 %1").arg(r.param(QStringLiteral("id"))), signedInText(*s, r),
                    s->baseUrl() + QStringLiteral("/web/livetest"));
    });
    http.route(QStringLiteral("/api/v1/feedbackdetail"), [s](const Request &r) {
        return page(QStringLiteral("反馈消息 %1").arg(r.param(QStringLiteral("id"))), signedInText(*s, r),
                    s->baseUrl() + QStringLiteral("/web/livetest"));
    });
    http.route(QStringLiteral("/web/livetest"), [s](const Request &r) {
        // The link on this page leads back to the page itself.
        return page(QStringLiteral("会前测试"), signedInText(*s, r), s->baseUrl() + QStringLiteral("/web/livetest"));
    });
    http.route(QStringLiteral("/web/checkinfo"), [](const Request &) {
        // Served as stored, with no markers to fill and no look at the caller. The check-in query
        // below hands out this address.
        return Reply::raw(200, resource(QStringLiteral("checkinfo.html")), "text/html; charset=utf-8");
    });

    // ---- check-in query: a live whose "checkinfo" is "1" asks for the form --------------------------------------
    http.route(QStringLiteral("/api/v2/checkinfo"), [s](const Request &r) {
        // The caller is checked before the live, so a request without a valid sign-in gets 401
        // whether or not the live exists.
        if (!s->caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const auto live = s->live(r.param(QStringLiteral("live_id")));
        if (!live)
            return Standin::error(404, QStringLiteral("直播不存在"));
        const QJsonObject config = s->data().value(QStringLiteral("checkinfo")).toObject();
        // Only the value "1" asks for the form; another value answers "0". The title, the canclose
        // setting and the form's address are sent in both cases, so the client has to go by
        // "required".
        const bool required = idText(live->value(QStringLiteral("checkinfo"))) == QLatin1String("1");
        return Standin::ok(
            QJsonObject{{QStringLiteral("required"), required ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("title"), config.value(QStringLiteral("title"))},
                        {QStringLiteral("canclose"), config.value(QStringLiteral("canclose"))},
                        {QStringLiteral("checkinfo_url"), s->baseUrl() + QStringLiteral("/web/checkinfo")}});
    });

    // ---- user-name login ------------------------------------------------------------------------------------------
    http.route(QStringLiteral("/api/v1/currency/login"), [s](const Request &r) {
        const auto user = userWhere(*s, QStringLiteral("username"), r.param(QStringLiteral("target")));
        // An unknown name and a wrong password get the same answer. The test for a missing user
        // must come first, as the second half reads through it.
        if (!user || user->value(QStringLiteral("password")).toString() != r.param(QStringLiteral("password")))
            return Standin::error(400, QStringLiteral("用户名或密码错误"));
        return loginReply(*s, *user);
    });

    // ---- meeting-number login ---------------------------------------------------------------------------------------
    http.route(QStringLiteral("/external/webinar/login"), [s](const Request &r) {
        const QJsonObject config = s->data().value(QStringLiteral("webinar")).toObject();
        const QString appid = r.param(QStringLiteral("appid"));
        const QString timestamp = r.param(QStringLiteral("timestamp"));
        const QString content = r.param(QStringLiteral("content"));
        // Computed from the parameters exactly as received, with only the key taken from the
        // settings. The client must therefore sign the same strings it sends.
        const QString expected =
            webinarSignature(config.value(QStringLiteral("signing_key")).toString(), appid, timestamp, content);
        bool numeric = false;
        // The flag is needed because toLongLong() returns 0 for text that is not a number or does
        // not fit, and 0 alone could not be told from a real value.
        const qint64 seconds = timestamp.toLongLong(&numeric);
        // All these failures share one answer. With the clock at 1000, timestamps from 700 to 1300
        // pass and 1301 is refused. The signature is compared with case counting, so it has to be
        // in lower-case hex.
        if (appid != config.value(QStringLiteral("appid")).toString() || !numeric
            || qAbs(QDateTime::currentSecsSinceEpoch() - seconds) > kWebinarClockSkewSeconds
            || r.param(QStringLiteral("signature")) != expected)
            return Standin::error(403, QStringLiteral("签名错误"));
        // Checked after the signature, so a badly signed request gets 403 even when these
        // parameters are wrong too. The number only has to be present here.
        if (r.param(QStringLiteral("type")) != QLatin1String("email") || r.param(QStringLiteral("num")).isEmpty())
            return Standin::error(400, QStringLiteral("参数错误"));
        // The type was just found to be "email", so the signed content is the address to look up.
        const auto user = userWhere(*s, QStringLiteral("email"), content);
        if (!user)
            return Standin::error(404, QStringLiteral("邮箱未注册"));
        return loginReply(*s, *user);
    });
    // Finds a meeting by its meetingID in the current data and returns a copy. Both handlers below
    // capture this lambda by value, because the local one is gone when the function returns.
    auto meeting = [s](const QString &id) -> std::optional<QJsonObject> {
        for (const QJsonValue &m : s->data().value(QStringLiteral("meetings")).toArray())
            if (idText(m[QStringLiteral("meetingID")]) == id)
                return m.toObject();
        return std::nullopt;
    };
    http.route(QStringLiteral("/external/webinar/getlive"), [s, meeting](const Request &r) {
        if (!s->caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        // Not const, because the reply is edited in place below; being a copy, it leaves the
        // stored meeting as it was.
        auto detail = meeting(r.param(QStringLiteral("liveId")));
        if (!detail)
            return Standin::error(404, QStringLiteral("会议不存在"));
        // The stored value is a path without a leading slash: "web/livetest" becomes the base
        // address followed by "/web/livetest".
        detail->insert(QStringLiteral("test_url"),
                       s->baseUrl() + QLatin1Char('/') + detail->value(QStringLiteral("test_url")).toString());
        // This flag drives the time check below and is kept out of the detail sent to the client.
        detail->remove(QStringLiteral("started"));
        return Standin::ok(*detail);
    });
    http.route(QStringLiteral("/external/webinar/checklivetime"), [s, meeting](const Request &r) {
        if (!s->caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        // The parameter is called meeting_id here and liveId in the detail query, yet both are
        // matched against the same meetingID.
        const auto detail = meeting(r.param(QStringLiteral("meeting_id")));
        if (!detail)
            return Standin::error(404, QStringLiteral("会议不存在"));
        // The answer depends on the stored flag, not on a clock. A meeting without the flag counts
        // as not started.
        if (!detail->value(QStringLiteral("started")).toBool())
            return Standin::error(400, QStringLiteral("会议尚未开始"));
        return Standin::ok();
    });
    // The meeting-number login's application id and signing key, for the demo's client settings.
    http.route(QStringLiteral("/__admin/webinar"),
               [s](const Request &) { return Standin::ok(s->data().value(QStringLiteral("webinar"))); });
}

} // namespace standin
