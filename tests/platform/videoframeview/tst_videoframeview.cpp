// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The video frame view that the recording player and the page video player share: a frame is fitted with its
// aspect kept on black, a widget laid over it stays above the picture, and clear() forgets the frame.
#include "platform/media/VideoFrameView.h"

#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {

// A frame of one colour, as a decoder hands it over.
QVideoFrame frameOf(const QSize &size, const QColor &colour)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < size.width(); ++x) {
            line[4 * x] = static_cast<uchar>(colour.blue());
            line[4 * x + 1] = static_cast<uchar>(colour.green());
            line[4 * x + 2] = static_cast<uchar>(colour.red());
            line[4 * x + 3] = 255;
        }
    }
    frame.unmap();
    return frame;
}

} // namespace

class TstVideoFrameView : public QObject {
    Q_OBJECT
private slots:
    // Wide and tall frames in a view of another shape: the picture is centred, bars are black.
    void fitsTheFrame_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("16:9 in a square: bars above and below")
            << QSize(160, 90) << QSize(320, 320) << QRect(0, 70, 320, 180);
        QTest::newRow("4:3 in a wide view: bars left and right")
            << QSize(40, 30) << QSize(400, 150) << QRect(100, 0, 200, 150);
        QTest::newRow("same aspect: no bars") << QSize(16, 9) << QSize(320, 180) << QRect(0, 0, 320, 180);
    }
    void fitsTheFrame()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, view);
        QFETCH(QRect, picture);
        VideoFrameView shown;
        shown.resize(view);
        QVERIFY(!shown.hasFrame());
        shown.sink()->setVideoFrame(frameOf(frame, Qt::red));
        QVERIFY(shown.hasFrame());
        const QImage drawn = shown.grab().toImage().scaled(view);
        QCOMPARE(drawn.pixelColor(picture.center()), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(picture.topLeft() + QPoint(2, 2)), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(picture.bottomRight() - QPoint(2, 2)), QColor(Qt::red));
        if (picture.top() > 0)
            QCOMPARE(drawn.pixelColor(view.width() / 2, picture.top() / 2), QColor(Qt::black));
        if (picture.left() > 0)
            QCOMPARE(drawn.pixelColor(picture.left() / 2, view.height() / 2), QColor(Qt::black));

        shown.clear();
        QVERIFY(!shown.hasFrame());
        QCOMPARE(shown.grab().toImage().scaled(view).pixelColor(picture.center()), QColor(Qt::black));
    }

    // A control laid over the view (a player's button) is drawn over the newest frame and takes the clicks.
    void controlsStayAbove()
    {
        QWidget pane;
        pane.resize(320, 180);
        auto *view = new VideoFrameView(&pane);
        view->resize(pane.size());
        auto *button = new QToolButton(&pane);
        button->setGeometry(10, 10, 40, 40);
        button->setStyleSheet(QStringLiteral("background: rgb(0, 0, 255); border: none;"));
        view->lower();
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        view->sink()->setVideoFrame(frameOf(QSize(16, 9), Qt::red));
        const QImage drawn = pane.grab().toImage().scaled(pane.size());
        QCOMPARE(drawn.pixelColor(30, 30), QColor(Qt::blue));
        QCOMPARE(drawn.pixelColor(200, 100), QColor(Qt::red));
        QCOMPARE(pane.childAt(30, 30), button);
        QVERIFY(!view->windowHandle()); // painted in the pane's own window, not a surface of its own
    }
};

QTEST_MAIN(TstVideoFrameView)
#include "tst_videoframeview.moc"
