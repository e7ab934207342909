// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Recorded lives (data/recordings.json): their lives join the demo lives; each recording's CDN folder holds
// "timeline.json", the videos (one short real clip made at build time, served under every video name) and the page
// images (drawn here). The videos that recorded lives name in their details are that clip too. The comments of a
// live's topic: "/api/v1/topiclist" pages them by id, "/api/v1/topicstore" adds one for the caller.

#include "Standin.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

namespace standin {

namespace {

// One topic's comments, oldest first; ids grow with every comment of the stand-in.
struct Comments {
    QHash<QString, QJsonArray> byTopic;
    qint64 lastId = 9000;
};

// The longest comment kept, in UTF-16 units: far beyond any real comment, so that clients can be tried with huge ones.
constexpr qsizetype kMaxCommentChars = 1024 * 1024;

QByteArray pageImage(int number)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 67) % 360, 120, 220));
    return encodedImage(image, "PNG");
}

void putRecording(Standin &standin, const QJsonObject &recording, const QByteArray &clip)
{
    const QString folder = recording.value(QStringLiteral("folder")).toString();
    QJsonArray videos;
    for (const QJsonValue &v : recording.value(QStringLiteral("videos")).toArray()) {
        videos.append(v);
        if (!clip.isEmpty())
            standin.putCdnFile(folder + QLatin1Char('/') + v[QStringLiteral("file")].toString(), clip);
    }
    QJsonArray pages = recording.value(QStringLiteral("pages")).toArray();
    int number = 0;
    for (const QJsonValue &p : pages)
        standin.putCdnFile(folder + QStringLiteral("/images/") + p[QStringLiteral("file")].toString(),
                           pageImage(++number));
    const QJsonObject document{{QStringLiteral("medialist"), QJsonObject{{QStringLiteral("video_2d"), videos}}},
                               {QStringLiteral("timeline"), pages}};
    standin.putCdnFile(folder + QStringLiteral("/timeline.json"), QJsonDocument(document).toJson());
}

// The videos a recorded live names in its detail: its one recorded file, and the videos of the recording record it
// carries itself (relative to its recording folder, when it has one). A recording folder's own videos are listed in
// its timeline document instead.
QStringList namedVideos(const QJsonObject &live)
{
    QStringList paths;
    const QString folder = live.value(QStringLiteral("unzip_url")).toString();
    const auto add = [&](const QString &file) {
        if (file.isEmpty() || file.contains(QLatin1String("://")))
            return;
        paths.append(folder.isEmpty() ? file : folder + QLatin1Char('/') + file);
    };
    const QString recorded = live.value(QStringLiteral("record_file")).toString();
    if (!recorded.isEmpty() && !recorded.contains(QLatin1String("://")))
        paths.append(recorded);
    const QJsonObject record = live.value(QStringLiteral("lvb_record")).toObject();
    for (const QJsonValue &v :
         record.value(QStringLiteral("medialist")).toObject().value(QStringLiteral("video_2d")).toArray())
        add(v[QStringLiteral("file")].toString());
    add(record.value(QStringLiteral("media")).toObject().value(QStringLiteral("video_2d")).toString());
    return paths;
}

QJsonObject commentOf(const Standin &standin, qint64 id, const QString &userId, const QString &content,
                      const QString &at)
{
    const auto user = standin.user(userId);
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("uasid"), userId},
            {QStringLiteral("nickname"), user ? user->value(QStringLiteral("nickname")) : QJsonValue(QString())},
            {QStringLiteral("avatar"), user ? user->value(QStringLiteral("avatar")) : QJsonValue(QString())},
            {QStringLiteral("content"), content},
            {QStringLiteral("thumb_img"), QString()},
            {QStringLiteral("updated_at"), at}};
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QByteArray recordingClip()
{
#ifdef VELMORA_STANDIN_MEDIA_DIR
    QFile clip(QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/clip-2s.mp4"));
    if (clip.open(QIODevice::ReadOnly))
        return clip.readAll();
#endif
    return {};
}

void registerRecordingRoutes(Standin &standin)
{
    QFile file(QStringLiteral(":/standin/recordings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();

    QJsonArray lives = standin.lives();
    for (const QJsonValue &live : data.value(QStringLiteral("lives")).toArray())
        lives.append(live);
    standin.data().insert(QStringLiteral("lives"), lives);

    // Every recorded live has something to play: the one clip under each video it names.
    const QByteArray clip = recordingClip();
    for (const QJsonValue &recording : data.value(QStringLiteral("recordings")).toArray())
        putRecording(standin, recording.toObject(), clip);
    if (!clip.isEmpty())
        for (const QJsonValue &live : lives)
            for (const QString &path : namedVideos(live.toObject()))
                standin.putCdnFile(path, clip);

    auto comments = std::make_shared<Comments>();
    const QJsonObject seeded = data.value(QStringLiteral("comments")).toObject();
    for (auto it = seeded.begin(); it != seeded.end(); ++it) {
        QJsonArray list;
        for (const QJsonValue &c : it.value().toArray())
            list.append(commentOf(standin, ++comments->lastId, idText(c[QStringLiteral("uasid")]),
                                  c[QStringLiteral("content")].toString(), QStringLiteral("2026-11-20 20:10:00")));
        comments->byTopic.insert(it.key(), list);
    }

    // prev "0": the page after the comment `detail_id` (the newest page without one); prev "1": the page before it.
    // Pages are oldest first.
    standin.http().route(QStringLiteral("/api/v1/topiclist"), [&standin, comments](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString topic = r.param(QStringLiteral("topic_id"));
        if (topic.isEmpty())
            return Standin::error(400, QStringLiteral("缺少话题"));
        const int count = qBound(1, r.param(QStringLiteral("page_count")).toInt(), 50);
        const QJsonArray all = comments->byTopic.value(topic);
        const bool older = r.param(QStringLiteral("prev")) == QLatin1String("1");
        const bool anchored = r.has(QStringLiteral("detail_id"));
        const qint64 anchor = r.param(QStringLiteral("detail_id")).toLongLong();
        QJsonArray candidates;
        for (const QJsonValue &c : all) {
            const qint64 id = c[QStringLiteral("id")].toString().toLongLong();
            if (!anchored || (older ? id < anchor : id > anchor))
                candidates.append(c);
        }
        QJsonArray page;
        const qsizetype from = (older || !anchored) ? qMax<qsizetype>(0, candidates.size() - count) : 0;
        for (qsizetype i = from; i < candidates.size() && page.size() < count; ++i)
            page.append(candidates.at(i));
        return Standin::ok(page);
    });

    // The two course pages of a recorded live on the web site.
    for (const auto &[path, title] :
         {std::pair{"/api/v1/live/summary", "课程小结"}, std::pair{"/api/v1/live/introduction", "课程信息"}}) {
        const QString heading = QString::fromUtf8(title);
        standin.http().route(QLatin1String(path), [&standin, heading](const Request &r) {
            const auto live = standin.live(r.param(QStringLiteral("live_id")));
            const QString name = live ? live->value(QStringLiteral("title")).toString() : QString();
            const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                                "</head><body><h1>%1</h1><p>%2</p></body></html>")
                                     .arg(heading, name.toHtmlEscaped());
            return Reply::raw(200, html.toUtf8(), "text/html; charset=utf-8");
        });
    }

    standin.http().route(QStringLiteral("/api/v1/topicstore"), [&standin, comments](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString topic = r.param(QStringLiteral("topic_id"));
        const QString info = r.param(QStringLiteral("info"));
        if (topic.isEmpty() || info.isEmpty() || r.param(QStringLiteral("parent_id")) != QLatin1String("0"))
            return Standin::error(400, QStringLiteral("评论内容不能为空"));
        const qint64 id = ++comments->lastId;
        comments->byTopic[topic].append(commentOf(standin, id, *userId, info.left(kMaxCommentChars), now()));
        return Standin::ok(QJsonObject{{QStringLiteral("id"), QString::number(id)}});
    });
}

} // namespace standin
