// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one dispatcher of API calls: builds the request, runs it on the process's network access manager, keeps each
// running call under a request id so that it can be cancelled, and hands each reply, read by
// NQAPIResponseErrorHandler, to the call's responseBlock on the main thread. A cancelled call delivers nothing.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <unordered_map>

#include <QNetworkReply>

class QNetworkAccessManager;
class QTimer;
class UserSession;

class NQAPIClient : public QObject {
    Q_OBJECT
public:
    // Total time an ordinary (GET or form POST) call may take; uploads have no such limit.
    static constexpr int kResourceTimeoutMs = 15000;
    // Largest reply body taken: far above the longest list page or detail the API sends. A longer body fails the
    // call with a network error.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    static NQAPIClient *sharedInstance();

    // The signed-in session whose access token the calls carry, handed by the composition root (not owned; none
    // takes it back). Until one is handed, the session the process-wide entry forwards to.
    void setSession(UserSession *session);
    [[nodiscard]] UserSession &session() const;

    // Starts the call and returns its request id (never 0). A call that cannot be built still completes, later on
    // the main thread, with a -800 "网络错误" error.
    quint64 callRequestWithRequestModel(std::shared_ptr<NQAPIBaseRequestDataModel> model);
    // Cancels a running call: its responseBlock is never called. Nothing for an id that is not running.
    void cancelRequestWithRequestID(quint64 requestID);
    [[nodiscard]] bool isRunning(quint64 requestID) const { return m_dispatchTable.count(requestID) != 0; }

    [[nodiscard]] QNetworkAccessManager *sessionManager() const { return m_sessionManager; }
    // Changes the total time limit of ordinary calls (tests shorten it).
    void setResourceTimeout(int milliseconds) { m_resourceTimeoutMs = milliseconds; }
    // Changes the largest reply body taken (tests lower it).
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

private:
    struct Task {
        std::shared_ptr<NQAPIBaseRequestDataModel> model;
        QPointer<QNetworkReply> reply;
        QTimer *deadline = nullptr;
        bool timedOut = false;
    };

    explicit NQAPIClient(QObject *parent = nullptr);
    void taskFinished(quint64 requestID);
    void taskTimedOut(quint64 requestID);
    void taskFailed(quint64 requestID, QNetworkReply::NetworkError kind);
    void completeWithoutRequest(quint64 requestID);
    void deliver(Task task, const QString &url, const QJsonValue &reply, const std::optional<NQAPIError> &transport);
    static void release(Task &task);

    QNetworkAccessManager *m_sessionManager = nullptr;
    QPointer<UserSession> m_session;
    std::unordered_map<quint64, Task> m_dispatchTable;
    quint64 m_lastRequestID = 0;
    int m_resourceTimeoutMs = kResourceTimeoutMs;
    qint64 m_maxReplyBytes = kMaxReplyBytes;
};
