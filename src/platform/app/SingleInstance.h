// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One running client per user. The first start listens on a local socket that only the same user may open; a
// second start finds it, hands over the links it was started with and exits. Links are sent as UTF-8 lines.

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the socket; the user's name is added so that two users of one machine never meet.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `links` to a running instance. True when one was found and took them (this process should end).
    [[nodiscard]] bool forwardToRunning(const QStringList &links, int timeoutMs = 1000);
    // Becomes the running instance. False when the socket cannot be had.
    bool listen();

    [[nodiscard]] QString serverName() const { return m_name; }

    // The arguments that are links of the client's URL scheme.
    [[nodiscard]] static QStringList linksFromArguments(const QStringList &arguments, const QString &scheme);

signals:
    void linkReceived(const QString &link);

private:
    void onNewConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
