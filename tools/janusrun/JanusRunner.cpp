// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "JanusRunner.h"

#include "JanusGate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cctype>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Runs a media server process with the gate in front of it. start() clears away an earlier run,
// picks the ports, has writeConfig() generate the configuration in a temporary folder, launches
// the program and polls its port; only when that accepts does startGate() open the members' port
// on a thread of its own. stop() goes the other way, gate first and process second. When start()
// fails, it leaves the reason in m_error.
const char *const kModuleDir = "/usr/lib/x86_64-linux-gnu/janus";

// Lets the system pick a port by binding to 0. The probe closes on return, so the number can then
// be bound by the server or the gate; 0 means that none was found.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure, so the server is not started on a truncated
    // configuration.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A secret goes into the configuration between quotes: only characters that cannot end or escape the string.
bool plainSecret(const QByteArray &secret)
{
    if (secret.isEmpty())
        return false;
    // The cast matters: isalnum() is undefined for negative values, which a plain char above 127
    // can have.
    for (const char c : secret)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !QByteArrayView("+/=_-").contains(c))
            return false;
    return true;
}

// Draws 32 characters from 62 with the system's generator. All of them are in the set
// plainSecret() allows, so the result needs no escaping in the configuration.
QByteArray randomSecret()
{
    QByteArray secret(32, Qt::Uninitialized);
    for (char &c : secret)
        c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(62)];
    return secret;
}

} // namespace

JanusRunner::~JanusRunner()
{
    // The gate's thread must have ended before its QThread object is destroyed, since Qt aborts
    // the program otherwise.
    stop();
}

QString JanusRunner::program()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_JANUS");
    // A variable set to nothing counts as unset.
    return fromEnv.isEmpty() ? QStringLiteral("/usr/bin/janus") : fromEnv;
}

QString JanusRunner::logPath() const
{
    // Empty before the first start(). The folder is kept by stop(), so the log can still be read
    // until the next start() replaces it.
    return m_dir ? m_dir->filePath(QStringLiteral("janus.log")) : QString();
}

bool JanusRunner::writeConfig(const QByteArray &serverSecret, const QByteArray &adminKey)
{
    // Needs m_dir and m_serverPort to be set, and secrets that fit between quotes unescaped, as
    // start() makes sure beforehand.
    QDir dir(m_dir->path());
    for (const char *sub : {"plugins", "transports", "events", "loggers"})
        dir.mkpath(QLatin1String(sub));
    // Only the two modules needed; the others (the HTTP transport among them) would open ports on every address.
    const QString modules = qEnvironmentVariable("VELMORA_JANUS_MODULES", QLatin1String(kModuleDir));
    // Links, not copies, in a folder that is new for each start; QFile::link() fails when the name
    // already exists.
    if (!QFile::link(modules + QStringLiteral("/plugins/libjanus_videoroom.so"),
                     dir.filePath(QStringLiteral("plugins/libjanus_videoroom.so")))
        || !QFile::link(modules + QStringLiteral("/transports/libjanus_websockets.so"),
                        dir.filePath(QStringLiteral("transports/libjanus_websockets.so")))) {
        m_error = QStringLiteral("cannot link the server modules from ") + modules;
        return false;
    }
    // A range of media ports of its own, so servers of tests running side by side do not meet.
    const int rtpLow = 20000 + 200 * QRandomGenerator::global()->bounded(200);
    // The order of the arg() calls counts: the first fills %1 to %3 together, and each later one
    // takes the lowest number left, so %4 is the low end and %5 the high end. The admin secret is
    // random and kept nowhere else.
    const QByteArray general =
        QStringLiteral(
            "general: {\n"
            "  configs_folder = \"%1\"\n  plugins_folder = \"%1/plugins\"\n  transports_folder = \"%1/transports\"\n"
            "  events_folder = \"%1/events\"\n  loggers_folder = \"%1/loggers\"\n"
            "  interface = \"127.0.0.1\"\n  session_timeout = 60\n  debug_level = 4\n"
            "  token_auth = true\n  token_auth_secret = \"%2\"\n"
            "  admin_secret = \"%3\"\n"
            "}\n"
            "media: { rtp_port_range = \"%4-%5\"\n  slowlink_threshold = 4\n  min_nack_queue = 500 }\n"
            "nat: { ice_enforce_list = \"lo\"\n  full_trickle = true\n  ignore_mdns = true\n  nice_debug = false }\n"
            "plugins: { }\ntransports: { }\nevents: { broadcast = false }\nloggers: { }\n")
            .arg(m_dir->path(), QString::fromLatin1(serverSecret),
                 QString::number(QRandomGenerator::global()->generate64(), 16))
            .arg(rtpLow)
            .arg(rtpLow + 199)
            .toUtf8();
    // This is the server's own port, not the one members are given.
    const QByteArray websockets =
        QStringLiteral(
            "general: { json = \"compact\"\n  ws = true\n  ws_ip = \"127.0.0.1\"\n  ws_port = %1\n  wss = false }\n"
            "admin: { admin_ws = false\n  admin_wss = false }\n")
            .arg(m_serverPort)
            .toUtf8();
    // Rooms are made only by whoever holds the admin key (the service that issues the access tokens), which also
    // guards forwarding a room's media elsewhere. Each room has its own secret for changing or destroying it.
    const QByteArray videoroom = "general: { admin_key = \"" + adminKey + "\"\n  lock_rtp_forward = true }\n";
    if (!writeFile(dir.filePath(QStringLiteral("janus.jcfg")), general)
        || !writeFile(dir.filePath(QStringLiteral("janus.transport.websockets.jcfg")), websockets)
        || !writeFile(dir.filePath(QStringLiteral("janus.plugin.videoroom.jcfg")), videoroom)) {
        m_error = QStringLiteral("cannot write the server configuration");
        return false;
    }
    return true;
}

bool JanusRunner::start(const QByteArray &tokenSecret, const QByteArray &adminKey, quint16 port)
{
    // The old server must be gone before m_dir is replaced below, as that deletes the folder
    // holding its configuration and log.
    stop();
    m_error.clear();
    // Checked before anything is created, because writeConfig() puts the admin key into a quoted
    // string as it is.
    if (!plainSecret(tokenSecret) || !plainSecret(adminKey)) {
        m_error = QStringLiteral("a token secret and an admin key of letters, digits and \"+/=_-\" are needed");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>();
    m_port = port ? port : freePort();
    m_serverPort = freePort();
    // The two ports are chosen independently and may come out equal, in which case the gate and
    // the server could not both listen.
    if (!m_dir->isValid() || !m_port || !m_serverPort || m_serverPort == m_port) {
        m_error = QStringLiteral("no temporary folder or free port");
        return false;
    }
    // The server takes only what the gate signed again: a member's own token is worth nothing at its port.
    const QByteArray serverSecret = randomSecret();
    if (!writeConfig(serverSecret, adminKey))
        return false;

    m_process = std::make_unique<QProcess>();
    // The child gets a changed copy of the environment; this process keeps its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_LOOPBACK_SHIM));
    m_process->setProcessEnvironment(env);
    // Error output goes into the same log, which is what the message of a failed start quotes.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(logPath());
    // The server never outlives the process that started it, even one that crashed.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(program(), {QStringLiteral("-C"), m_dir->filePath(QStringLiteral("janus.jcfg")),
                                 QStringLiteral("-F"), m_dir->path()});
    if (!m_process->waitForStarted(m_startTimeoutMs)) {
        m_error = QStringLiteral("cannot start ") + program() + QStringLiteral(": ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // Ready once the WebSocket port accepts; then the gate opens in front of it.
    const QDeadlineTimer deadline(m_startTimeoutMs);
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        // Each try takes a new socket, waits up to 100 ms for the connection and pauses 50 ms
        // after a failure. The probe goes to the server's port directly, as the gate does not
        // exist yet.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_serverPort);
        if (probe.waitForConnected(100)) {
            if (startGate(tokenSecret, serverSecret))
                return true;
            // Set before stop(), which leaves m_error alone. stop() also clears up the gate and
            // thread that startGate() leaves behind when listening fails.
            m_error = QStringLiteral("the gate cannot listen on port %1").arg(m_port);
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    QFile log(logPath());
    log.open(QIODevice::ReadOnly);
    // Only the last 2000 bytes are quoted, where the reason for a failed start is likeliest to be.
    m_error = QStringLiteral("the server did not come up: ") + QString::fromUtf8(log.readAll().right(2000));
    stop();
    return false;
}

bool JanusRunner::startGate(const QByteArray &tokenSecret, const QByteArray &serverSecret)
{
    m_gateThread = std::make_unique<QThread>();
    m_gateThread->setObjectName(QStringLiteral("janus-gate"));
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_gate = new JanusGate(tokenSecret, serverSecret, QUrl(serverUrl()));
    m_gate->moveToThread(m_gateThread.get());
    m_gateThread->start();
    bool listening = false;
    // Blocking until the call has run is what makes it sound to capture a local by reference and
    // to return its value. The call waits in the queue if the new thread's event loop has not
    // begun yet.
    QMetaObject::invokeMethod(
        m_gate, [this, &listening] { listening = m_gate->listen(m_port); }, Qt::BlockingQueuedConnection);
    return listening;
}

void JanusRunner::stopGate()
{
    // No gate means the thread was never started or has already been ended, so stop() may be
    // called repeatedly.
    if (!m_gate)
        return;
    // Closed and deleted on its own thread, then the thread ends.
    JanusGate *gate = std::exchange(m_gate, nullptr);
    // The thread must still be running its event loop here, or the call would never return; that
    // is why quit() comes after it.
    QMetaObject::invokeMethod(
        gate,
        [gate] {
            gate->close();
            delete gate;
        },
        Qt::BlockingQueuedConnection);
    m_gateThread->quit();
    // quit() only asks the loop to end. Without the wait, the reset could destroy a thread that is
    // still running.
    m_gateThread->wait();
    m_gateThread.reset();
}

void JanusRunner::stop()
{
    // The gate goes first, so members are disconnected by the gate itself and not by the server
    // vanishing behind it.
    stopGate();
    if (!m_process)
        return;
    // The state is tested because the process id is 0 when nothing runs, and kill() with 0 would
    // signal this program's whole process group.
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process->processId()), SIGKILL);
        // Collects the killed process, for at most 5 seconds, before its QProcess object is
        // destroyed.
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}
