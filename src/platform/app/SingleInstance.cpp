// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kBufferProperty[] = "handOverBuffer";
// Set once a connection has sent a link (taken or not).
constexpr char kSentLinkProperty[] = "handOverSentLink";
constexpr char kTaken = 1;
constexpr char kNotTaken = 0;

// The user's runtime folder when it is private: owned by this user and closed to everybody else.
QString privateRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        qWarning("single instance: the runtime folder is not private to this user");
        return {};
    }
    return folder;
}

// The process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(const QLocalSocket &socket)
{
    struct ucred credentials { };
    socklen_t size = sizeof(credentials);
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::geteuid();
}

// The socket file exists, is a socket and belongs to this user.
bool socketFileIsThisUsers(const QString &path, bool *exists)
{
    struct stat info { };
    *exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    return *exists && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

QByteArray framed(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(payload.size()), out.data());
    return out + payload;
}

// A link the running client can take: valid UTF-8 within the size limit that reads as a URL with a scheme.
std::optional<QString> takenLink(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > SingleInstance::kMaxLinkBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString link = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return link;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QString folder = privateRuntimeFolder();
    if (!folder.isEmpty())
        m_name = QDir(folder).filePath(key);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Forward SingleInstance::forwardToRunning(const QStringList &links, int timeoutMs)
{
    // Runs in main() before the event loop starts, so the blocking waits hold up nothing.
    if (m_name.isEmpty())
        return Forward::NotRunning;
    bool exists = false;
    if (!socketFileIsThisUsers(m_name, &exists)) {
        if (exists)
            qWarning("single instance: the socket does not belong to this user; nothing is handed over");
        return Forward::NotRunning;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return Forward::NotRunning;
    if (!peerIsThisUser(socket)) {
        qWarning("single instance: the listening process is not this user's; nothing is handed over");
        socket.abort();
        return Forward::NotRunning;
    }

    QByteArray message;
    for (const QString &link : links)
        message += framed(link.toUtf8());
    message += framed({}); // an empty message ends the hand-over
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return Forward::Refused;

    // One answer byte per link.
    QByteArray answers;
    while (answers.size() < links.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            break;
        answers += socket.read(links.size() - answers.size());
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    if (answers.size() != links.size() || answers.contains(kNotTaken))
        return Forward::Refused;
    return Forward::HandedOver;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_name.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_name))
        return true;
    // A socket file left by a crashed client, or one that is not this user's: nobody of this user answered
    // forwardToRunning, so it is replaced (the folder is this user's own).
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return true;
    qWarning("single instance: cannot listen: %s", qPrintable(m_server->errorString()));
    delete m_server;
    m_server = nullptr;
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // A connection gets a few seconds for its links; one that says nothing (or too little) is closed.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(m_handOverTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLinks(socket); });
        if (socket->bytesAvailable() > 0)
            readLinks(socket);
    }
}

void SingleInstance::readLinks(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    while (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length == 0) {
            // The end of the hand-over: the answers are written, the connection ends.
            // One that sent no link at all asks for the windows.
            const bool reopen = !socket->property(kSentLinkProperty).toBool();
            socket->setProperty(kBufferProperty, QByteArray());
            socket->disconnectFromServer();
            if (reopen)
                emit reopenRequested();
            return;
        }
        if (length > static_cast<quint32>(kMaxLinkBytes)) {
            // Not read at all: the sender learns from the missing answers that nothing more was taken.
            socket->write(QByteArray(1, kNotTaken));
            socket->flush();
            socket->abort();
            return;
        }
        if (buffer.size() < 4 + static_cast<qsizetype>(length))
            break;
        socket->setProperty(kSentLinkProperty, true);
        const std::optional<QString> link = takenLink(buffer.mid(4, length));
        buffer.remove(0, 4 + length);
        socket->write(QByteArray(1, link ? kTaken : kNotTaken));
        if (link)
            emit linkReceived(*link);
    }
    socket->setProperty(kBufferProperty, buffer);
}

QStringList SingleInstance::linksFromArguments(const QStringList &arguments, const QString &scheme)
{
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i));
        if (url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0)
            links.append(arguments.at(i));
    }
    return links;
}
