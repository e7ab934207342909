// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The member's client of the two-client stage run, in its own process (the room hub and the session are one per
// process). Arguments: the stand-in's base URL, its port, the user id, the nickname and an access token. It reads
// one command per line on standard input and writes "READY" once, then "STATE <json>" for every "state":
//   enter                  the audio/video room lets the wall in
//   video <uasid> <0|1>    the audio/video room reports a member's picture
//   raise | lower          the bottom bar's hand button
//   camera                 the bottom bar's camera button
//   answer <0|1>           "接受" or "拒绝" on the invitation
//   send <text>            types the text into the chat and sends it
//   top                    scrolls the chat to its top
//   state | quit
#include "StageClient.h"

#include "TestSettings.h"

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace stagetest;

namespace {

void reply(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void handle(StageClient &client, const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("enter")) {
        client.enterMediaRoom();
    } else if (command == QLatin1String("video")) {
        client.setVideoAvailable(rest.section(QLatin1Char(' '), 0, 0),
                                 rest.section(QLatin1Char(' '), 1) == QLatin1String("1"));
    } else if (command == QLatin1String("raise")) {
        client.console()->hub().socketSendUpHand();
    } else if (command == QLatin1String("lower")) {
        client.console()->hub().socketSendDownHand();
    } else if (command == QLatin1String("camera")) {
        if (QPushButton *button = client.console()->liveBottomToolsVC()->btn_camera(); button->isEnabled())
            button->click();
    } else if (command == QLatin1String("answer")) {
        client.scripted()->press(rest.toInt());
    } else if (command == QLatin1String("send")) {
        client.send(rest);
    } else if (command == QLatin1String("top")) {
        emit client.chat()->tableView()->liveScrolled(0);
    } else if (command == QLatin1String("state")) {
        reply("STATE " + QJsonDocument(client.state()).toJson(QJsonDocument::Compact));
    } else if (command == QLatin1String("quit")) {
        if (client.window)
            client.window->closeLive();
        QCoreApplication::quit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    TestSupport::useTestSettings();
    pointAt(args.at(1), quint16(args.at(2).toUInt()));
    StageClient client;
    client.open(args.at(3), args.at(4), args.at(5));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit(); // the test went away
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            handle(client, line);
        }
    });
    reply("READY");
    return app.exec();
}
