// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// velmora-standin: serves the stand-in of the outside services on a loopback port for the demo and by hand.
#include "Standin.h"
#include "StandinMedia.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // A GUI application without a screen, so that the pictures the stand-in draws (slide pages, covers) get their
    // texts: fonts need one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it. A
    // value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-standin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the API, room and CDN services"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption mediaServerOption(QStringLiteral("media-server"),
                                         QStringLiteral("Address of the room media server handed to clients."),
                                         QStringLiteral("url"));
    QCommandLineOption mediaSecretOption(QStringLiteral("media-secret-file"),
                                         QStringLiteral("File holding the secret the media server checks tokens with."),
                                         QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(mediaServerOption);
    parser.addOption(mediaSecretOption);
    // Ends the program by itself after --help or on an unknown option.
    parser.process(app);

    standin::Standin standin;
    // Without a media part both media options have no effect. The settings are made before
    // start(), so they are in place for the first client.
    if (auto *media = standin::StandinMedia::of(standin)) {
        if (parser.isSet(mediaServerOption))
            media->setRoomServer(QUrl(parser.value(mediaServerOption)));
        if (parser.isSet(mediaSecretOption)) {
            QFile secret(parser.value(mediaSecretOption));
            if (!secret.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "velmora-standin: cannot read " << parser.value(mediaSecretOption) << '\n';
                return 1;
            }
            // Trimming drops the line break that editors leave at the end of a file, which would
            // otherwise become part of the secret.
            media->setTokenSecret(secret.readAll().trimmed());
        }
    }
    if (!standin.start(parser.value(portOption).toUShort())) {
        QTextStream(stderr) << "velmora-standin: cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "velmora-standin listening on " << standin.baseUrl() << '\n';
    // With port 0 this line tells which port was chosen. Qt::endl flushes, so a script reading the
    // output gets both lines before exec() blocks.
    out << "port " << standin.port() << Qt::endl;
    return app.exec();
}
