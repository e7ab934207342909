// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// velmora-janus: runs a private room media server on a loopback port for the demo, until it is stopped.
#include "JanusRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {
// The handler writes a byte to end 1 and the notifier in main watches end 0. A signal handler may
// call very little, and write() is allowed there, so the actual stopping is left to the event
// loop.
int g_signalPipe[2];
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Private room media server on 127.0.0.1"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption secretFileOption(QStringLiteral("token-secret-file"),
                                        QStringLiteral("File holding the secret the access tokens are signed with."),
                                        QStringLiteral("file"));
    QCommandLineOption adminKeyFileOption(QStringLiteral("admin-key-file"),
                                          QStringLiteral("File holding the key that creating a room takes."),
                                          QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(secretFileOption);
    parser.addOption(adminKeyFileOption);
    parser.process(app);

    // An option that was not given yields an empty file name, which fails to open, so a missing
    // option and an unreadable file end alike, with exit code 2.
    QFile secretFile(parser.value(secretFileOption));
    QFile adminKeyFile(parser.value(adminKeyFileOption));
    if (!secretFile.open(QIODevice::ReadOnly) || !adminKeyFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "velmora-janus: --token-secret-file and --admin-key-file are needed\n";
        return 2;
    }
    // Trimming drops the newline that a text file usually ends with, which would otherwise become
    // part of the secret.
    const QByteArray secret = secretFile.readAll().trimmed();
    const QByteArray adminKey = adminKeyFile.readAll().trimmed();

    JanusRunner runner;
    if (!runner.start(secret, adminKey, parser.value(portOption).toUShort())) {
        QTextStream(stderr) << "velmora-janus: " << runner.error() << '\n';
        return 1;
    }
    // Printed after the start because with port 0 the port is not known earlier. Qt::endl flushes,
    // so a program reading this through a pipe gets the line at once.
    QTextStream(stdout) << "url " << runner.url() << Qt::endl;

    // SIGINT/SIGTERM stop the server before leaving.
    if (::pipe(g_signalPipe) != 0)
        return 1;
    // Installed after pipe() has succeeded: until then g_signalPipe holds zeros and the handler
    // would write to descriptor 0.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        runner.stop();
        app.quit();
    });
    return app.exec();
}
