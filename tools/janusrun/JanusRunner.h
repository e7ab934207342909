// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Runs a private room media server for tests and the demo: its configuration is generated into a temporary folder
// (only the VideoRoom plugin and the WebSocket transport, everything on 127.0.0.1, signed-token access, rooms created
// only with the given admin key), and it is stopped by its process id. The system's own service and its configuration
// are never used. Members reach it through its gate (JanusGate) on the runner's port: the gate checks the tokens
// signed with the given secret, binds every session to the user its token names and lets a member publish only
// under that user's names; the server itself listens on a port of its own and takes only tokens the gate signed
// again, with a secret made at random for each start.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

class JanusGate;

class JanusRunner {
public:
    JanusRunner() = default;
    ~JanusRunner();
    JanusRunner(const JanusRunner &) = delete;
    JanusRunner &operator=(const JanusRunner &) = delete;

    // Starts the server and waits until it answers (a few hundred milliseconds). tokenSecret signs every access
    // token the server accepts; adminKey is what creating a room (or forwarding a room's media) takes. Both are
    // needed and may hold letters, digits and "+/=_-" only. port 0 picks a free one; a port given again after
    // stop() restarts it on the same address. Returns false (with error()) when it does not come up.
    bool start(const QByteArray &tokenSecret, const QByteArray &adminKey, quint16 port = 0);
    // How long start() waits for the server to come up; 10 s unless set (the tests give their scaled time-out).
    void setStartTimeout(int ms) { m_startTimeoutMs = ms; }
    // Stops it by its process id (SIGKILL: the tests do not need a clean shutdown).
    void stop();

    [[nodiscard]] bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }
    // The server's own port behind the gate (tests show that a member's token is worth nothing there).
    [[nodiscard]] QString serverUrl() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_serverPort); }
    [[nodiscard]] qint64 pid() const { return m_process ? m_process->processId() : 0; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString logPath() const;

    // The server program; VELMORA_JANUS overrides it.
    [[nodiscard]] static QString program();

private:
    bool writeConfig(const QByteArray &serverSecret, const QByteArray &adminKey);
    bool startGate(const QByteArray &tokenSecret, const QByteArray &serverSecret);
    void stopGate();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_serverPort = 0;
    // The gate runs on a thread of its own, so members get through while the starting thread waits.
    std::unique_ptr<QThread> m_gateThread;
    JanusGate *m_gate = nullptr;
    int m_startTimeoutMs = 10000;
    QString m_error;
};
