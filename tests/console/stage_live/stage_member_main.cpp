// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The member's client of the two-client stage run, in its own process (the room hub and the session are one per
// process). Arguments: the stand-in's base URL, its port, the user id, the nickname and an access token, and
// "media" for the real audio/video engine (against the live's media server, generated picture and sound) in place of
// the in-process fake. It reads one command per line on standard input and writes "READY" once, then
// "STATE <json>" for every "state":
//   enter                  the fake audio/video room lets the wall in
//   video <uasid> <0|1>    the fake audio/video room reports a member's picture
//   raise | lower          the bottom bar's hand button
//   camera | mic           the bottom bar's camera or microphone button, once it takes presses
//   end                    the bottom bar's "结束互动"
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
#include <QTimer>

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

// Presses the button as a person does: once it takes presses again (a device button rests for a moment after each
// press); a button that stays dimmed is not pressed.
void pressWhenEnabled(const QPointer<QPushButton> &button, int triesLeft = 40)
{
    if (!button)
        return;
    if (button->isEnabled())
        button->click();
    else if (triesLeft > 0)
        QTimer::singleShot(50, button, [button, triesLeft] { pressWhenEnabled(button, triesLeft - 1); });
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
    } else if (command == QLatin1String("camera") || command == QLatin1String("mic")) {
        LiveBottomToolsViewController *bar = client.console()->liveBottomToolsVC();
        pressWhenEnabled(command == QLatin1String("mic") ? bar->btn_mic() : bar->btn_camera());
    } else if (command == QLatin1String("end")) {
        client.console()->liveBottomToolsVC()->endInteraction();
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
    std::unique_ptr<av::GstAvEngine> engine;
    if (args.value(6) == QLatin1String("media"))
        engine = std::make_unique<av::GstAvEngine>(av::AvEngineOptions{QUrl(), false, true, false});
    StageClient client;
    client.open(args.at(3), args.at(4), args.at(5), engine.get());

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
