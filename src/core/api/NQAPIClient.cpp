// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQAPIClient.h"

#include "core/api/NQAPIResponseErrorHandler.h"
#include "core/api/NQAPIURLRequestGenerator.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

QString urlWithoutQuery(const QUrl &url)
{
    QUrl copy = url;
    copy.setQuery(QString());
    return copy.toString();
}

// Whether a reply says it is JSON: the media types a JSON reply comes with, parameters such as the charset aside.
bool isJsonContentType(const QByteArray &header)
{
    const QByteArray type = header.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type == "text/javascript";
}

} // namespace

NQAPIClient *NQAPIClient::sharedInstance()
{
    static QPointer<NQAPIClient> instance;
    if (!instance)
        instance = new NQAPIClient(QCoreApplication::instance());
    return instance;
}

NQAPIClient::NQAPIClient(QObject *parent) : QObject(parent), m_sessionManager(new QNetworkAccessManager(this))
{
    // No cache at all: API replies and their URLs may carry the access token.
    m_sessionManager->setCache(nullptr);
    // A redirect is followed only within the host that was asked (same scheme, host and port): a reply that sends
    // the call elsewhere would carry the token and passwords there, and its answer is not the API's.
    m_sessionManager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

void NQAPIClient::setSession(UserSession *session)
{
    m_session = session;
}

UserSession &NQAPIClient::session() const
{
    return m_session ? *m_session : PZSingleton::getInstance()->session();
}

quint64 NQAPIClient::callRequestWithRequestModel(std::shared_ptr<NQAPIBaseRequestDataModel> model)
{
    const quint64 requestID = ++m_lastRequestID;
    Task task;
    task.model = std::move(model);

    std::optional<NQAPIURLRequest> built;
    if (task.model)
        built = NQAPIURLRequestGenerator::sharedInstance()->generateWithRequestDataModel(*task.model);
    if (!built) {
        m_dispatchTable.emplace(requestID, std::move(task));
        QMetaObject::invokeMethod(
            this, [this, requestID] { completeWithoutRequest(requestID); }, Qt::QueuedConnection);
        return requestID;
    }

    QNetworkReply *reply = nullptr;
    if (built->multipart) {
        reply = m_sessionManager->post(built->request, built->multipart.get());
        built->multipart.release()->setParent(reply);
    } else if (built->method == "GET") {
        reply = m_sessionManager->get(built->request);
    } else {
        reply = m_sessionManager->post(built->request, built->body);
    }
    task.reply = reply;

    const auto &calls = task.model;
    if (calls->uploadProgressBlock)
        connect(reply, &QNetworkReply::uploadProgress, this,
                [calls](qint64 done, qint64 total) { calls->uploadProgressBlock(done, total); });
    if (calls->downloadProgressBlock)
        connect(reply, &QNetworkReply::downloadProgress, this,
                [calls](qint64 done, qint64 total) { calls->downloadProgressBlock(done, total); });
    connect(reply, &QNetworkReply::finished, this, [this, requestID] { taskFinished(requestID); });
    // A body beyond the limit is cut off as soon as it is announced or received.
    const qint64 maxBytes = m_maxReplyBytes;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, requestID, maxBytes](qint64 done, qint64 total) {
        if (done > maxBytes || total > maxBytes)
            taskFailed(requestID, QNetworkReply::UnknownContentError);
    });

    if (calls->requestType != NQAPIBaseRequestDataModel::MultipartPost && m_resourceTimeoutMs > 0) {
        task.deadline = new QTimer(reply);
        task.deadline->setSingleShot(true);
        connect(task.deadline, &QTimer::timeout, this, [this, requestID] { taskTimedOut(requestID); });
        task.deadline->start(m_resourceTimeoutMs);
    }
    m_dispatchTable.emplace(requestID, std::move(task));
    return requestID;
}

void NQAPIClient::release(Task &task)
{
    if (QNetworkReply *reply = task.reply) {
        // abort() emits finished() at once: cut the connections first so that nothing is delivered.
        reply->disconnect();
        if (task.deadline)
            task.deadline->stop();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

void NQAPIClient::cancelRequestWithRequestID(quint64 requestID)
{
    auto it = m_dispatchTable.find(requestID);
    if (it == m_dispatchTable.end())
        return;
    Task task = std::move(it->second);
    m_dispatchTable.erase(it);
    release(task);
    // `task` (and with it the call description and its callbacks) goes here, without calling anything.
}

void NQAPIClient::taskTimedOut(quint64 requestID)
{
    taskFailed(requestID, QNetworkReply::TimeoutError);
}

void NQAPIClient::taskFailed(quint64 requestID, QNetworkReply::NetworkError kind)
{
    auto it = m_dispatchTable.find(requestID);
    if (it == m_dispatchTable.end())
        return;
    Task task = std::move(it->second);
    m_dispatchTable.erase(it);
    const QString url = task.reply ? urlWithoutQuery(task.reply->url()) : QString();
    release(task);
    NQAPIError error{-static_cast<int>(kind), NQAPIResponseErrorHandler::networkErrorText(), {}, url};
    deliver(std::move(task), url, QJsonValue(), error);
}

void NQAPIClient::completeWithoutRequest(quint64 requestID)
{
    auto it = m_dispatchTable.find(requestID);
    if (it == m_dispatchTable.end())
        return;
    Task task = std::move(it->second);
    m_dispatchTable.erase(it);
    NQAPIError error{NQAPIResponseErrorHandler::kNotJsonCode, NQAPIResponseErrorHandler::networkErrorText(), {}, {}};
    deliver(std::move(task), QString(), QJsonValue(), error);
}

void NQAPIClient::taskFinished(quint64 requestID)
{
    auto it = m_dispatchTable.find(requestID);
    if (it == m_dispatchTable.end())
        return;
    Task task = std::move(it->second);
    m_dispatchTable.erase(it);
    QNetworkReply *reply = task.reply;
    if (!reply)
        return;
    reply->disconnect(this);
    if (task.deadline)
        task.deadline->stop();
    reply->deleteLater();

    const QString url = urlWithoutQuery(reply->url());
    const QByteArray body = reply->readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    QJsonValue replyValue;
    if (parseError.error == QJsonParseError::NoError)
        replyValue = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());

    std::optional<NQAPIError> transport;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        // An HTTP error: the parsed body still reaches the caller beside the error.
        transport = NQAPIError{status, NQAPIResponseErrorHandler::networkErrorText(), replyValue.toObject(), url};
    } else if (reply->error() != QNetworkReply::NoError) {
        // The transfer's idle time-out ends the reply as cancelled; report it as the time-out it is.
        const QNetworkReply::NetworkError kind =
            reply->error() == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError : reply->error();
        transport = NQAPIError{-static_cast<int>(kind), NQAPIResponseErrorHandler::networkErrorText(), {}, url};
    } else if (!body.isEmpty() && !isJsonContentType(reply->rawHeader("Content-Type"))) {
        // A reply that does not say it is JSON is not read as JSON, even when its body would parse.
        replyValue = QJsonValue();
        transport =
            NQAPIError{NQAPIResponseErrorHandler::kNotJsonCode, NQAPIResponseErrorHandler::networkErrorText(), {}, url};
    }
    deliver(std::move(task), url, replyValue, transport);
}

void NQAPIClient::deliver(Task task, const QString &url, const QJsonValue &reply,
                          const std::optional<NQAPIError> &transport)
{
    const auto model = std::move(task.model);
    if (!model)
        return;
    NQAPIResponseErrorHandler::errorHandlerWithRequestDataModel(*model, url, reply, transport,
                                                                [&](const std::optional<NQAPIError> &verdict) {
                                                                    if (model->responseBlock)
                                                                        model->responseBlock(reply.toObject(), verdict);
                                                                });
}
