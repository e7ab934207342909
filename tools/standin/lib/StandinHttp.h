// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A small HTTP/1.1 server for the stand-in: enough of the protocol for Qt's network stack (keep-alive,
// Content-Length bodies, urlencoded and multipart forms), with WebSocket upgrades handed to a QWebSocketServer on
// the same port. Everything runs on the thread that owns the server.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace standin {

struct FilePart {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray data;
};

struct Request {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    // Query and form fields together; form fields win over query fields of the same name.
    QMap<QString, QString> params;
    QList<FilePart> files;

    [[nodiscard]] QString param(const QString &name) const { return params.value(name); }
    [[nodiscard]] bool has(const QString &name) const { return params.contains(name); }
};

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Reply json(const QJsonObject &object);
    static Reply raw(int status, QByteArray body, QByteArray contentType = "text/plain");
};

// What the next calls of a path do instead of (or before) their normal answer.
struct Fault {
    // Hold: the call is handled (a payment is charged) and its answer waits until releaseHeld().
    enum Kind { ApiError, RawBody, HttpStatus, Delay, Drop, Stall, Hold };
    Kind kind = ApiError;
    int code = 500; // ApiError: the envelope code; HttpStatus: the HTTP status
    QString message; // ApiError: error_msg (left out when empty)
    QByteArray body; // RawBody / HttpStatus: the body sent (as JSON content)
    int delayMs = 0; // Delay: the answer comes this much later
    int count = 1; // how many calls it applies to

    // The next `count` calls answer the API envelope with this code and message.
    static Fault apiError(int code, const QString &message, int count = 1)
    {
        Fault fault;
        fault.code = code;
        fault.message = message;
        fault.count = count;
        return fault;
    }
};

using Handler = std::function<Reply(const Request &)>;
// A handler that answers later (after asking another server): it calls respond once, from the server's thread.
using Responder = std::function<void(const Reply &)>;
using LaterHandler = std::function<void(const Request &, Responder respond)>;
// Looks at a WebSocket upgrade's header block before it is handed to the WebSocket server. Returns true to hand it
// on; false when the filter has taken the socket over (answered it or holds it open).
using UpgradeFilter = std::function<bool(QTcpSocket *socket, const QByteArray &head)>;

class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on 127.0.0.1 only. Port 0 picks a free one. Returns false when the port cannot be had.
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Exact path routes; a route whose path ends in "/" also takes every path below it.
    void route(const QString &path, Handler handler);
    void routeLater(const QString &path, LaterHandler handler);

    void addFault(const QString &path, const Fault &fault);
    void clearFaults();
    // Sends the answers held by Hold faults, oldest first.
    void releaseHeld();
    [[nodiscard]] qsizetype heldCount() const { return m_held.size(); }

    // The requests received, oldest first (admin calls left out); the oldest are let go after some thousands.
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    [[nodiscard]] QList<Request> requestsFor(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    [[nodiscard]] QWebSocketServer *webSocketServer() const { return m_ws; }
    void setUpgradeFilter(UpgradeFilter filter) { m_upgradeFilter = std::move(filter); }

signals:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, Request request);
    void send(QTcpSocket *socket, const Reply &reply, bool keepAlive);
    [[nodiscard]] const LaterHandler *findHandler(const QString &path) const;

    QTcpServer *m_tcp = nullptr;
    QWebSocketServer *m_ws = nullptr;
    QMap<QString, LaterHandler> m_routes;
    QHash<QString, QList<Fault>> m_faults;
    QList<std::function<void()>> m_held;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    UpgradeFilter m_upgradeFilter;
};

// Parses "a=1&b=%E5%BC%A0" (with "+" for space) into a map.
QMap<QString, QString> parseForm(const QByteArray &body);

} // namespace standin
