// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>

namespace {

constexpr qsizetype kMaxMessageBytes = 64 * 1024; // a few links; anything longer is not ours

QString userPart()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    user.remove(QLatin1Char('/'));
    return user;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(key + QLatin1Char('-') + userPart())
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunning(const QStringList &links, int timeoutMs)
{
    // Runs in main() before the event loop starts, so the blocking waits hold up nothing.
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString &link : links)
        message += link.toUtf8() + '\n';
    message += '\n'; // an empty line ends the message
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_name))
        return true;
    // A socket file left by a crashed instance: nobody answered forwardToRunning, so it is stale.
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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            if (buffer.size() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (!buffer.endsWith("\n\n")) {
                socket->setProperty("buffer", buffer);
                return;
            }
            socket->setProperty("buffer", QByteArray());
            for (const QByteArray &line : buffer.split('\n'))
                if (!line.isEmpty())
                    emit linkReceived(QString::fromUtf8(line));
            socket->disconnectFromServer();
        });
    }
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
