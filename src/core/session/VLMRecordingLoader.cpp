// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/VLMRecordingLoader.h"

#include "core/api/NQAPIClient.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <cfloat>

namespace {

bool isAbsolute(const QString &file)
{
    return file.contains(QLatin1String("https://")) || file.contains(QLatin1String("http://"));
}

// A time of the document, milliseconds as a number or a text, in seconds; anything else is 0.
double secondsOf(const QJsonValue &value)
{
    double ms = 0;
    if (value.isDouble())
        ms = value.toDouble();
    else if (value.isString())
        ms = value.toString().trimmed().toDouble();
    return ms / 1000.0;
}

using Callback = VLMRecordingLoader::Callback;

void fail(const Callback &callback)
{
    callback(false, {}, std::nullopt);
}

void fetchDocument(QObject *owner, UserSession &session, const LiveContext &live, const QString &folder,
                   Callback callback)
{
    const QUrl url(session.getCDNURLWithURL(folder + QStringLiteral("/timeline.json")));
    if (!url.isValid() || url.host().isEmpty() || !AppSettings::isPrivateTransport(url)) {
        qWarning("recording: no usable address for the recording document");
        // Called back later, as a fetch would be, so that the caller never sees its answer inside its own call.
        QPointer<QObject> guard(owner);
        QMetaObject::invokeMethod(
            owner ? owner : QCoreApplication::instance(),
            [guard, hadOwner = owner != nullptr, callback] {
                if (!hadOwner || guard)
                    fail(callback);
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(VLMRecordingLoader::kFetchTimeoutMs);
    QNetworkReply *reply = NQAPIClient::sharedInstance()->sessionManager()->get(request);
    const QString liveId = live.currentLiveID();
    if (owner)
        QObject::connect(owner, &QObject::destroyed, reply, [reply] {
            // Only the handlers below are cut: the reply's own connections carry the abort to the network thread,
            // which frees the connection to the host that the fetch holds.
            QObject::disconnect(reply, nullptr, reply, nullptr);
            reply->abort();
            reply->deleteLater();
        });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > VLMRecordingLoader::kMaxDocumentBytes || total > VLMRecordingLoader::kMaxDocumentBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &session, &live, folder, liveId, callback] {
        reply->deleteLater();
        // Another live (or none) is open by now: the answer is of no use to anyone.
        if (live.currentLiveID() != liveId)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qWarning("recording: the recording document did not load (%d)", int(reply->error()));
            fail(callback);
            return;
        }
        const QByteArray body = reply->read(VLMRecordingLoader::kMaxDocumentBytes + 1);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (body.size() > VLMRecordingLoader::kMaxDocumentBytes || error.error != QJsonParseError::NoError
            || !document.isObject()) {
            qWarning("recording: the recording document is not a JSON object");
            fail(callback);
            return;
        }
        const QJsonObject object = document.object();
        callback(true, VLMRecordingLoader::getVideo2dArrWith(object, folder, session),
                 VLMRecordingLoader::getTimeLineArrWith(object, folder, session));
    });
}

} // namespace

QString VLMRecordingLoader::secondsText(double seconds)
{
    return QString::asprintf("%f", seconds);
}

void VLMRecordingLoader::getVideoArrWithCallback(QObject *owner, UserSession &session, const LiveContext &live,
                                                 Callback callback)
{
    const auto &detail = live.liveInfo();
    if (!detail) {
        fail(callback);
        return;
    }
    const RecordVideoInfoModel &record = detail->record_video_info;
    if (!record.record_file.isEmpty()) {
        VLMVideo2DModel video;
        video.file = getVideoUrlWithUrl(record.record_file, QString(), session);
        video.star = QStringLiteral("0.0");
        callback(true, {video}, std::nullopt);
        return;
    }
    if (!record.zip_url.isEmpty()) {
        fetchDocument(owner, session, live, record.unzip_url, std::move(callback));
        return;
    }
    callback(true, getVideo2dArrWith(record.lvb_record, record.unzip_url, session),
             getTimeLineArrWith(record.lvb_record, record.unzip_url, session));
}

QList<VLMVideo2DModel> VLMRecordingLoader::getVideo2dArrWith(const QJsonObject &document, const QString &folder,
                                                             UserSession &session)
{
    QList<VLMVideo2DModel> videos;
    if (document.contains(QLatin1String("medialist"))) {
        const QJsonArray list =
            document.value(QLatin1String("medialist")).toObject().value(QLatin1String("video_2d")).toArray();
        for (const QJsonValue &entry : list) {
            auto video = JsonModel::fromJson<VLMVideo2DModel>(entry.toObject());
            if (!video)
                continue;
            video->file = getVideoUrlWithUrl(video->file, folder, session);
            videos.append(*video);
        }
        return videos;
    }
    const QJsonValue single = document.value(QLatin1String("media")).toObject().value(QLatin1String("video_2d"));
    if (single.isString()) {
        VLMVideo2DModel video;
        video.file = getVideoUrlWithUrl(single.toString(), folder, session);
        videos.append(video);
    }
    return videos;
}

QList<VLMTimeLineModel> VLMRecordingLoader::getTimeLineArrWith(const QJsonObject &document, const QString &folder,
                                                               UserSession &session)
{
    QList<VLMTimeLineModel> pages;
    for (const QJsonValue &entry : document.value(QLatin1String("timeline")).toArray()) {
        const QJsonObject object = entry.toObject();
        VLMTimeLineModel page;
        // `time` may be a number: it is read apart from the text fields.
        QJsonObject texts = object;
        texts.remove(QLatin1String("time"));
        if (auto mapped = JsonModel::fromJson<VLMTimeLineModel>(texts))
            page = *mapped;
        page.time = secondsText(secondsOf(object.value(QLatin1String("time"))));
        if (!isAbsolute(page.file))
            page.file = session.getCDNURLWithURL(folder.isEmpty() ? page.file
                                                                  : folder + QStringLiteral("/images/") + page.file);
        pages.append(page);
    }
    // Each page ends where the next begins, with the same text; the last one lasts for ever.
    QString end = secondsText(DBL_MAX);
    for (qsizetype i = pages.size() - 1; i >= 0; --i) {
        pages[i].star = pages[i].time;
        pages[i].end = end;
        end = pages[i].time;
    }
    return pages;
}

QString VLMRecordingLoader::getVideoUrlWithUrl(const QString &file, const QString &folder, UserSession &session)
{
    if (isAbsolute(file))
        return file;
    return session.getCDNURLWithURL(folder.isEmpty() ? file : folder + QLatin1Char('/') + file);
}
