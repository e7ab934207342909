// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// velmora-standin: serves the stand-in of the outside services on a loopback port for the demo and by hand.
#include "Standin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-standin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the API, room and CDN services"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    standin::Standin standin;
    if (!standin.start(parser.value(portOption).toUShort())) {
        QTextStream(stderr) << "velmora-standin: cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "velmora-standin listening on " << standin.baseUrl() << '\n';
    out << "port " << standin.port() << Qt::endl;
    return app.exec();
}
