// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One running client per user. The first start listens on a local socket in the user's own runtime folder (which
// only that user may enter); a second start finds it, checks that the socket and the process behind it belong to the
// same user, hands over the links it was started with and exits. Each link travels as one length-framed message and
// is answered one by one, so a link is reported as handed over only when the running client took it. A start
// without links is told to the running client as a request to reopen its windows.

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Forward {
        NotRunning, // no client of this user listens: this process becomes the running one
        HandedOver, // the running client took every link: this process should end
        Refused, // a client of this user runs but did not take every link
    };

    // Largest link taken; a longer one is refused.
    static constexpr qsizetype kMaxLinkBytes = 16 * 1024;
    // Time a connection has to deliver its links before the running client closes it.
    static constexpr int kHandOverTimeoutMs = 5000;

    // `key` names the socket inside the user's runtime folder.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `links` to a running client of this user. Blocks up to about `timeoutMs` per step; for use before the
    // event loop runs.
    [[nodiscard]] Forward forwardToRunning(const QStringList &links, int timeoutMs = 1000);
    // Becomes the running client. False when the socket cannot be had (no private runtime folder, or it is taken).
    bool listen();

    // The socket's full path; empty when the user has no private runtime folder.
    [[nodiscard]] QString serverName() const { return m_name; }
    // Changes the time a connection has to deliver its links (tests shorten it).
    void setHandOverTimeout(int milliseconds) { m_handOverTimeoutMs = milliseconds; }

    // The arguments that are links of the client's URL scheme.
    [[nodiscard]] static QStringList linksFromArguments(const QStringList &arguments, const QString &scheme);

signals:
    void linkReceived(const QString &link);
    // A second start handed over no link: the user started the client again, which asks for its windows.
    void reopenRequested();

private:
    void onNewConnection();
    void readLinks(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
    int m_handOverTimeoutMs = kHandOverTimeoutMs;
};
