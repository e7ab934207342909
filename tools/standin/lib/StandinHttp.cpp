// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "StandinHttp.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace standin {

namespace {

// Applied in onReadyRead both to all bytes buffered for a connection, headers included, and to the
// length a request declares.
constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;
// Requests kept for the tests to look at; the oldest half goes when the list reaches twice this.
constexpr qsizetype kKeptRequests = 5000;

// Codes outside the list get the neutral word "Status", so a 503 goes out as "503 Status"; HTTP
// clients go by the number.
QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The plus signs must be replaced before the percent decoding, or an encoded plus would become a
// space: "a%2Bb+c" has to give "a+b c".
QString decodeComponent(QByteArray part)
{
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

// Walks from delimiter to delimiter, returning the file parts and putting plain values into
// `fields`. At the top of each round `pos` stands on a delimiter. A part whose header block or
// closing delimiter is missing ends the walk and is dropped; those before it are kept.
QList<FilePart> parseMultipart(const QByteArray &body, const QByteArray &boundary, QMap<QString, QString> &fields)
{
    QList<FilePart> files;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        const QByteArray headerBlock = body.mid(pos, headerEnd - pos);
        // The line break before a delimiter belongs to the delimiter and not to the data, so "abc"
        // followed by CRLF and the delimiter yields exactly "abc", and binary content stays
        // unaltered.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            break;
        const QByteArray data = body.mid(headerEnd + 4, next - (headerEnd + 4));
        QString name, fileName, contentType;
        for (const QByteArray &line : headerBlock.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                // The character required before "name" keeps this pattern from matching the tail
                // of "filename".
                static const QRegularExpression nameRe(QStringLiteral("[; ]name=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(l);
                if (auto m = nameRe.match(text); m.hasMatch())
                    name = m.captured(1);
                if (auto m = fileRe.match(text); m.hasMatch())
                    fileName = m.captured(1);
            } else if (l.toLower().startsWith("content-type:")) {
                contentType = QString::fromUtf8(l.mid(13).trimmed());
            }
        }
        // A part is a plain field only if it has neither a file name nor a content type. isNull is
        // used so that an empty file name still makes it a file. A repeated field keeps its last
        // value.
        if (fileName.isNull() && contentType.isEmpty())
            fields.insert(name, QString::fromUtf8(data));
        else
            files.append({name, fileName, contentType, data});
        // Steps over the line break, back onto the delimiter.
        pos = next + 2;
    }
    return files;
}

} // namespace

// Serves query strings and form bodies alike. Pairs are split before decoding, so an encoded "&"
// or "=" stays part of its value. "a=1&b&a=2=3" gives a null string for "b" and "2=3" for "a":
// only the first "=" separates, and a later pair replaces an earlier one of the same name.
QMap<QString, QString> parseForm(const QByteArray &body)
{
    QMap<QString, QString> map;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            map.insert(decodeComponent(pair), QString());
        else
            map.insert(decodeComponent(pair.left(eq)), decodeComponent(pair.mid(eq + 1)));
    }
    return map;
}

// Status and content type stay at Reply's defaults.
Reply Reply::json(const QJsonObject &object)
{
    Reply r;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

Reply Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// Both servers are children of this object and are deleted with it. The WebSocket server is handed
// its connections by onReadyRead, so plain requests and upgrades share one port.
HttpServer::HttpServer(QObject *parent)
    : QObject(parent), m_tcp(new QTcpServer(this)),
      m_ws(new QWebSocketServer(QStringLiteral("standin"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() = default;

// Reachable from this machine only. Port 0 lets the system choose a free one, which port() and
// baseUrl() then report, so these are useful only after a successful call.
bool HttpServer::listen(quint16 port)
{
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_tcp->serverPort();
}

QString HttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// Wraps the handler in the form routeLater takes, answering at once, so that dispatch deals with a
// single kind. A second registration for a path replaces the first.
void HttpServer::route(const QString &path, Handler handler)
{
    m_routes.insert(path, [handler = std::move(handler)](const Request &request, const Responder &respond) {
        respond(handler(request));
    });
}

// The handler may keep the responder and call it after returning; until it does, the client gets
// no answer.
void HttpServer::routeLater(const QString &path, LaterHandler handler)
{
    m_routes.insert(path, std::move(handler));
}

// Faults queue up per path and are used in order of arrival. They match the exact path, even where
// the route itself is a prefix.
void HttpServer::addFault(const QString &path, const Fault &fault)
{
    m_faults[path].append(fault);
}

// Drops the faults still waiting. Answers already held or delayed are not affected.
void HttpServer::clearFaults()
{
    m_faults.clear();
}

// Copies, oldest first, of the requests still kept. The path is compared decoded and without its
// query.
QList<Request> HttpServer::requestsFor(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

// An exact route wins over any prefix. With "/a/" and "/a/b/" registered, "/a/b/c" goes to
// "/a/b/". Returns null if nothing fits; the pointer leads into m_routes and must be used before
// the routes change.
const LaterHandler *HttpServer::findHandler(const QString &path) const
{
    if (auto it = m_routes.constFind(path); it != m_routes.constEnd())
        return &it.value();
    // Longest prefix route ending in "/".
    const LaterHandler *best = nullptr;
    qsizetype bestLen = -1;
    for (auto it = m_routes.constBegin(); it != m_routes.constEnd(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')) && path.startsWith(it.key()) && it.key().size() > bestLen) {
            best = &it.value();
            bestLen = it.key().size();
        }
    }
    return best;
}

void HttpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deleted later, because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    // A WebSocket upgrade is recognised on the unread bytes and handed over untouched.
    if (!m_buffers.contains(socket)) {
        // peek leaves the bytes in the socket, because the WebSocket server has to read the
        // handshake itself. This happens only while the connection has no buffer, so an upgrade is
        // recognised as the first request and not after a plain one.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return; // wait for the whole header block
        if (head.left(end).toLower().contains("upgrade: websocket")) {
            // From here on the socket belongs to another owner, and the handlers above must no
            // longer read from it or delete it. If the filter returns false, nothing here touches
            // the socket again.
            disconnect(socket, nullptr, this, nullptr);
            if (m_upgradeFilter && !m_upgradeFilter(socket, head.left(end)))
                return;
            m_ws->handleConnection(socket);
            return;
        }
    }

    // Creating the entry also marks the connection as plain HTTP for later reads.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // A read may bring part of a request or several at once. Each round takes one complete request
    // off the front; an incomplete rest waits in the buffer for more bytes.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 2) {
            socket->abort();
            return;
        }
        Request request;
        request.method = requestLine[0];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        bool lengthOk = false;
        // Without the header the length is "0", a request with no body.
        const qint64 length = request.headers.value("content-length", "0").trimmed().toLongLong(&lengthOk);
        if (!lengthOk || length < 0 || length > kMaxRequestBytes) {
            // A length that is no length can never be waited for: refuse the request and end the connection.
            m_buffers.remove(socket);
            // Bytes still arriving must not start a new buffer for this connection. The
            // disconnected handler stays connected and deletes the socket in the end.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            send(socket, Reply::raw(400, "bad Content-Length"), false);
            return;
        }
        // The buffer is left whole and the headers are parsed afresh on the next read. With the
        // header block ending at 100 and a length of 50, 154 bytes are needed.
        if (buffer.size() < headerEnd + 4 + length)
            return; // body not complete yet
        request.body = buffer.mid(headerEnd + 4, length);
        // Taken off before dispatching, so the next round begins at the following request.
        buffer.remove(0, headerEnd + 4 + length);

        const QByteArray target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        // Split at the question mark first and decoded afterwards, so an encoded one stays in the
        // path: "/a%3Fb?x=1" has the path "/a?b".
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? target : target.left(q)));
        if (q >= 0) {
            request.query.setQuery(QString::fromUtf8(target.mid(q + 1)));
            request.params = parseForm(target.mid(q + 1));
        }
        const QByteArray contentType = request.headers.value("content-type");
        if (contentType.startsWith("application/x-www-form-urlencoded")) {
            // Inserting one map into the other overwrites common keys: a value from the body wins
            // over one from the query.
            request.params.insert(parseForm(request.body));
        } else if (contentType.startsWith("multipart/form-data")) {
            const qsizetype b = contentType.indexOf("boundary=");
            if (b >= 0) {
                QByteArray boundary = contentType.mid(b + 9);
                // A quoted boundary ends at its closing quote; an unquoted one takes the rest of
                // the header.
                if (boundary.startsWith('"'))
                    boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
                QMap<QString, QString> fields;
                request.files = parseMultipart(request.body, boundary, fields);
                request.params.insert(fields);
            }
        }
        dispatch(socket, std::move(request));
    }
}

void HttpServer::dispatch(QTcpSocket *socket, Request request)
{
    const bool keepAlive = request.headers.value("connection").toLower() != "close";
    const QString path = request.path;
    // Admin calls are neither recorded nor hit by faults, so steering the server does not disturb
    // what a test observes.
    const bool admin = path.startsWith(QLatin1String("/__admin/"));
    if (!admin) {
        // At 10000 entries the oldest 5000 go in one step, which spares moving the list on every
        // request.
        if (m_requests.size() >= 2 * kKeptRequests)
            m_requests.remove(0, m_requests.size() - kKeptRequests);
        m_requests.append(request);
        emit requestReceived(path);
    }

    int delayMs = 0;
    bool held = false;
    std::optional<Reply> faultReply;
    auto faults = m_faults.find(path);
    while (!admin && faults != m_faults.end() && !faults->isEmpty()) {
        Fault &fault = faults->first();
        // A copy, because the reference is no longer valid once the entry is removed below.
        const Fault applied = fault;
        if (--fault.count <= 0)
            faults->removeFirst();
        switch (applied.kind) {
        case Fault::Delay:
            delayMs += applied.delayMs;
            continue; // a delay combines with what follows
        case Fault::Hold:
            held = true;
            continue;
        case Fault::Drop:
            socket->abort();
            return;
        case Fault::Stall:
            // The connection stays open, in contrast to Drop, which cuts it.
            return; // never answer; the client's time-out has to act
        case Fault::ApiError: {
            // Here the code travels inside the JSON body, while HttpStatus puts it in the status
            // line.
            QJsonObject envelope{{QStringLiteral("code"), applied.code}};
            if (!applied.message.isEmpty())
                envelope.insert(QStringLiteral("error_msg"), applied.message);
            faultReply = Reply::json(envelope);
            break;
        }
        case Fault::RawBody:
            faultReply = Reply::raw(200, applied.body, "application/json");
            break;
        case Fault::HttpStatus:
            faultReply = Reply::raw(applied.code, applied.body, "application/json");
            break;
        }
        // The breaks above leave only the switch; this one leaves the loop. The first fault that
        // supplies an answer ends the search, and later ones wait for another request. A delay of
        // 200 followed by an ApiError sends that error after 200 ms.
        break;
    }

    // The answer goes out when it is known (a handler may answer later) and any delay has passed; not at all when
    // the client has gone meanwhile.
    QPointer<QTcpSocket> guard(socket);
    // Captures by value, since a handler may call it long after dispatch has returned. The guard
    // turns null when the socket is deleted and is tested again wherever the sending is put off.
    auto respond = [this, guard, keepAlive, delayMs, held](const Reply &reply) {
        if (!guard)
            return;
        // Holding takes precedence: a held answer waits for releaseHeld, and any delay is ignored.
        if (held) {
            m_held.append([this, guard, reply, keepAlive] {
                if (guard)
                    send(guard, reply, keepAlive);
            });
            return;
        }
        if (delayMs <= 0) {
            send(guard, reply, keepAlive);
            return;
        }
        QTimer::singleShot(delayMs, this, [this, guard, reply, keepAlive] {
            if (guard)
                send(guard, reply, keepAlive);
        });
    };
    // An answer from a fault replaces the handler, which then does not run and changes no data.
    // With only a delay or a hold the handler runs at once and just its answer is late.
    if (faultReply)
        respond(*faultReply);
    else if (const LaterHandler *handler = findHandler(path))
        (*handler)(request, respond);
    else
        respond(Reply::raw(404, "not found"));
}

void HttpServer::releaseHeld()
{
    // The list is emptied before the first answer goes out, so anything held meanwhile waits for
    // the next release.
    for (const std::function<void()> &answer : std::exchange(m_held, {}))
        answer();
}

void HttpServer::send(QTcpSocket *socket, const Reply &reply, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    // On a connection that stays open, the length is what tells the client where the body ends.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    // disconnectFromHost closes only after the pending bytes are written; abort would discard
    // them.
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace standin
