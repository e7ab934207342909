// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The baseline of the start-up measurement: a Qt Widgets program that shows one window of Chinese text.
#include <QApplication>
#include <QLabel>
#include <QWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("欢迎使用 · 请登录"));
    window.resize(350, 440);
    window.show();
    // Printed once the window's first frame is drawn, like the client's first window: the window paints while its
    // first expose is handled, and the queued note runs after that.
    struct FirstFrameNote : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
                watched->removeEventFilter(this);
                QMetaObject::invokeMethod(
                    this, [] { qInfo("first window shown"); }, Qt::QueuedConnection);
            }
            return false;
        }
    } note;
    window.windowHandle()->installEventFilter(&note);
    return QApplication::exec();
}
