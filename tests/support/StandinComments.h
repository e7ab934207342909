// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Comments stored on a live's topic over the stand-in's API, as another member's client stores them.

#include "Standin.h"
#include "TestWaits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

namespace TestSupport {

// Stores the text as a comment of the token's user on the topic; the new comment's id, empty when it was not stored.
inline QString postComment(const standin::Standin &standin, const QString &token, const QString &topic,
                           const QString &text)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(standin.baseUrl() + QStringLiteral("/api/v1/topicstore")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("accesstoken"), token);
    form.addQueryItem(QStringLiteral("topic_id"), topic);
    form.addQueryItem(QStringLiteral("parent_id"), QStringLiteral("0"));
    form.addQueryItem(QStringLiteral("info"), text);
    QNetworkReply *reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, TestSupport::timeoutMs());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    if (!finished || answer.value(QStringLiteral("code")).toInt() != 200)
        return QString();
    return answer.value(QStringLiteral("data"))[QStringLiteral("id")].toString();
}

} // namespace TestSupport
