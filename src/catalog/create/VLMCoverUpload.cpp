// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/create/VLMCoverUpload.h"

#include "core/api/NQAPIClient.h"
#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/models/JsonModel.h"
#include "core/models/ServerText.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/tools/PZTools.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace VLMCoverUpload {

namespace {

const QString kNetworkError = QStringLiteral("网络错误");

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

QByteArray jpegForUpload(const QImage &picture)
{
    QImage image = picture;
    // 350 x 175 points at 72 points per inch: only the resolution changes, never the pixels.
    image.setDotsPerMeterX(qRound(image.width() / (350.0 / 72.0) / 0.0254));
    image.setDotsPerMeterY(qRound(image.height() / (175.0 / 72.0) / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

Outcome readReply(const QJsonObject &reply)
{
    Outcome outcome;
    if (JsonModel::exactInteger(reply.value(QStringLiteral("code"))) != 200) {
        outcome.error = ServerText::shown(reply.value(QStringLiteral("error_msg")));
        if (outcome.error.isEmpty())
            outcome.error = kNetworkError;
        return outcome;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonObject thumb = data.value(QStringLiteral("thumb")).toObject();
    outcome.cover = Cover{PZTools::strOrEmpty(data.value(QStringLiteral("file"))),
                          PZTools::strOrEmpty(thumb.value(QStringLiteral("800,400"))),
                          PZTools::strOrEmpty(thumb.value(QStringLiteral("486,292"))),
                          PZTools::strOrEmpty(thumb.value(QStringLiteral("180,180")))};
    return outcome;
}

void upload(const UserSession &session, const QImage &picture, QObject *context,
            std::function<void(const Outcome &outcome)> done)
{
    const QPointer<QObject> guard(context);
    auto finish = [guard, done](const Outcome &outcome) {
        if (guard && done)
            done(outcome);
    };
    const QUrl url(ProductionApi::url(QStringLiteral("uploadimg")));
    if (!AppSettings::isPrivateTransport(url)) {
        QTimer::singleShot(0, context, [finish] { finish({std::nullopt, kNetworkError}); });
        return;
    }
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const char *size : {"800,400", "486,292", "180,180"})
        multipart->append(textPart(QStringLiteral("thumb[]"), QLatin1String(size)));
    multipart->append(textPart(QStringLiteral("option"), QStringLiteral("crop")));
    const QString token = session.getAccesstoken();
    if (!token.isEmpty())
        multipart->append(textPart(QStringLiteral("accesstoken"), token));
    multipart->append(textPart(QStringLiteral("platform"), QStringLiteral("osx")));
    multipart->append(textPart(QStringLiteral("appversion"), PZTools::getAppVersion()));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"img\"; filename=\"test.jpg\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    file.setBody(jpegForUpload(picture));
    multipart->append(file);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = NQAPIClient::sharedInstance()->sessionManager()->post(request, multipart);
    multipart->setParent(reply);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxReplyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            finish({std::nullopt, reply->error() != QNetworkReply::NoError && !reply->errorString().isEmpty()
                                      ? kNetworkError
                                      : QStringLiteral("%1 (HTTP %2)").arg(kNetworkError).arg(status)});
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(reply->read(kMaxReplyBytes + 1));
        if (!document.isObject()) {
            finish({std::nullopt, kNetworkError});
            return;
        }
        finish(readReply(document.object()));
    });
}

} // namespace VLMCoverUpload
