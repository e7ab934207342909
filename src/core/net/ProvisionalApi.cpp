// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "net/ProvisionalApi.h"

#include "session/PZSingleton.h"
#include "settings/AppSettings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace ProvisionalApi {
namespace {

QNetworkAccessManager *manager()
{
    static auto *nam = new QNetworkAccessManager;
    return nam;
}

QByteArray formEncode(const QVariantMap &params)
{
    QByteArray body;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value().toString());
    }
    return body;
}

void deliver(QNetworkReply *reply, QObject *owner, ApiCompletion completion);

} // namespace

void get(QObject *owner, const QString &address, bool withCommonParams, ApiCompletion completion)
{
    QUrl url(address);
    if (withCommonParams) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("platform"), QStringLiteral("osx"));
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    deliver(manager()->get(request), owner, std::move(completion));
}

void post(QObject *owner, const QString &path, const QVariantMap &params, ApiCompletion completion)
{
    const QUrl url = path.startsWith(QLatin1String("http"))
                         ? QUrl(path)
                         : QUrl(AppSettings::value(AppSettings::kProductionApiHost) + path);
    QVariantMap all = params;
    all.insert(QStringLiteral("platform"), QStringLiteral("osx"));
    const QString token = PZSingleton::getInstance()->getAccesstoken();
    if (!token.isEmpty() && (url.scheme() == QLatin1String("https") || AppSettings::isLoopbackHost(url.host())))
        all.insert(QStringLiteral("accesstoken"), token);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(15000);
    deliver(manager()->post(request, formEncode(all)), owner, std::move(completion));
}

namespace {

void deliver(QNetworkReply *reply, QObject *owner, ApiCompletion completion)
{
    QPointer<QObject> guard(owner);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, completion] {
        reply->deleteLater();
        if (!guard)
            return;
        ApiResult result;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        result.reply = doc.object();
        if (!doc.isObject()) {
            result.failed = true;
            result.errorCode = -800;
            result.errorText = QStringLiteral("网络错误");
        } else if (result.reply.value(QStringLiteral("code")).toVariant().toInt() != 200) {
            result.failed = true;
            result.errorCode = result.reply.value(QStringLiteral("code")).toVariant().toInt();
            result.errorText = result.reply.value(QStringLiteral("error_msg")).toString();
            if (result.errorText.isEmpty())
                result.errorText = QStringLiteral("网络错误");
        }
        if (completion)
            completion(result);
    });
    // A cancelled call delivers nothing: abort() would report "finished" at once, so the handler goes first.
    QObject::connect(owner, &QObject::destroyed, reply, [reply] {
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    });
}

} // namespace
} // namespace ProvisionalApi
