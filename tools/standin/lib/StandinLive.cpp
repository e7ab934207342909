// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// A live's detail and the sign-up for it: "/api/v1/videodetail" answers the detail, or code 208 with the live's
// status, push type and access type while the caller has not signed up for a live that needs it;
// "/api/v1/videosign" signs the caller up (with the live's password when its access type is "2").
//
// Demo-data keys read here besides the detail's own: "password", "hosts", "comperes", "speakers", "signed" (user
// ids signed up so far; the route adds to it), "topic_id", and "no_video_sign" (a broken detail for tests).
#include "Standin.h"

namespace standin {

// Lives of access type "2" (password) and "3" (sign-up) must be signed up for; their hosts, comperes and speakers
// never need to.
bool mustSignUp(const QJsonObject &live, const QString &userId)
{
    const QString access = idText(live.value(QStringLiteral("access_type")));
    if (access != QLatin1String("2") && access != QLatin1String("3"))
        return false;
    for (const char *role : {"hosts", "comperes", "speakers", "signed"})
        if (idListed(live.value(QLatin1String(role)), userId))
            return false;
    return true;
}

namespace {

QJsonArray people(const Standin &standin, const QJsonValue &ids)
{
    QJsonArray out;
    for (const QJsonValue &id : ids.toArray()) {
        const auto user = standin.user(idText(id));
        if (!user)
            continue;
        out.append(QJsonObject{{QStringLiteral("id"), idText(id)},
                               {QStringLiteral("uasid"), idText(id)},
                               {QStringLiteral("nickname"), user->value(QStringLiteral("nickname"))},
                               {QStringLiteral("avatar"), standin.avatarAddress(*user)}});
    }
    return out;
}

QJsonObject detail(const Standin &standin, const QJsonObject &live)
{
    const QString id = idText(live.value(QStringLiteral("id")));
    QJsonObject video{{QStringLiteral("id"), id}};
    for (const char *key :
         {"title", "room_id", "live_status", "pushlivetype", "access_type", "channels", "has_survey", "is_show_gift",
          "checkinfo", "watermark_url", "is_use_watermark", "record_file", "unzip_url", "start_time", "end_time",
          "img_thumb", "introduction", "introduction_url", "livevprinciples_url"}) {
        const QString k = QLatin1String(key);
        if (live.contains(k))
            video.insert(k, live.value(k));
    }
    QJsonObject record;
    for (const char *key : {"record_file", "zip_url", "unzip_url", "lvb_record"}) {
        const QString k = QLatin1String(key);
        if (live.contains(k))
            record.insert(k, live.value(k));
    }
    QJsonObject d{{QStringLiteral("video"), video},
                  {QStringLiteral("setupview"), live.value(QStringLiteral("setupview")).toObject()},
                  {QStringLiteral("zhubo"), people(standin, live.value(QStringLiteral("hosts")))},
                  {QStringLiteral("zhuchiren"), people(standin, live.value(QStringLiteral("comperes")))},
                  {QStringLiteral("speak"), people(standin, live.value(QStringLiteral("speakers")))},
                  {QStringLiteral("topic"),
                   QJsonObject{{QStringLiteral("id"), idText(live.value(QStringLiteral("topic_id")))},
                               {QStringLiteral("title"), live.value(QStringLiteral("title"))},
                               {QStringLiteral("topic_id"), idText(live.value(QStringLiteral("topic_id")))}}},
                  {QStringLiteral("record_video_info"), record},
                  {QStringLiteral("file"), QJsonArray()}};
    if (!live.value(QStringLiteral("no_video_sign")).toBool())
        d.insert(QStringLiteral("video_sign"), QStringLiteral("vs-") + id);
    return d;
}

} // namespace

void registerLiveRoutes(Standin &standin)
{
    standin.http().route(QStringLiteral("/api/v1/videodetail"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const auto live = standin.live(r.param(QStringLiteral("video_id")));
        if (!live)
            return Standin::error(404, QStringLiteral("直播不存在"));
        if (mustSignUp(*live, *userId)) {
            QJsonObject data;
            for (const char *key : {"live_status", "pushlivetype", "access_type"})
                data.insert(QLatin1String(key), live->value(QLatin1String(key)));
            QJsonObject envelope{{QStringLiteral("code"), 208},
                                 {QStringLiteral("error_msg"), QStringLiteral("请先报名")},
                                 {QStringLiteral("data"), data}};
            return Reply::json(envelope);
        }
        return Standin::ok(detail(standin, *live));
    });

    // type "sign"; live_password only for a live of access type "2", where it must match.
    standin.http().route(QStringLiteral("/api/v1/videosign"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        if (r.param(QStringLiteral("type")) != QLatin1String("sign"))
            return Standin::error(400, QStringLiteral("type must be sign"));
        const QString id = r.param(QStringLiteral("video_id"));
        QJsonArray lives = standin.data().value(QStringLiteral("lives")).toArray();
        for (qsizetype i = 0; i < lives.size(); ++i) {
            QJsonObject live = lives.at(i).toObject();
            if (idText(live.value(QStringLiteral("id"))) != id)
                continue;
            if (idText(live.value(QStringLiteral("access_type"))) == QLatin1String("2")
                && r.param(QStringLiteral("live_password")) != idText(live.value(QStringLiteral("password"))))
                return Standin::error(403, QStringLiteral("密码错误"));
            QJsonArray signedUp = live.value(QStringLiteral("signed")).toArray();
            if (!idListed(signedUp, *userId))
                signedUp.append(*userId);
            live.insert(QStringLiteral("signed"), signedUp);
            lives.replace(i, live);
            standin.data().insert(QStringLiteral("lives"), lives);
            return Standin::ok();
        }
        return Standin::error(404, QStringLiteral("直播不存在"));
    });
}

} // namespace standin
