// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The baseline of the start-up measurement: a Qt Widgets program that shows one window of Chinese text.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("欢迎使用 · 请登录"));
    window.resize(350, 440);
    window.show();
    // Printed once the window is on screen, like the client's first window.
    QTimer::singleShot(0, [] { qInfo("first window shown"); });
    return QApplication::exec();
}
