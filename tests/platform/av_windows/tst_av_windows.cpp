// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Application windows on an X11 desktop with a window manager: the capture sources list the shown ones with their
// titles, icons and contents, and one window shared into a room reaches the other member as that window alone, until
// the window goes away.
#include "AvTestServer.h"
#include "TestWaits.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/VideoSurface.h"
#include "platform/av/WindowSources.h"

#include <QDialog>
#include <QPainter>
#include <QtTest>

using namespace av;

namespace {

constexpr quint32 kRoom = 880501;
constexpr QSize kThumbnailSize(300, 300);
constexpr QSize kIconSize(128, 128);

// A window of one colour, with an icon of another.
class ColourWindow : public QDialog {
public:
    ColourWindow(const QString &title, QColor colour, QColor iconColour) : m_colour(colour)
    {
        setWindowTitle(title);
        QPixmap icon(64, 64);
        icon.fill(iconColour);
        setWindowIcon(QIcon(icon));
        resize(400, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

std::optional<ScreenCaptureSource> sourceNamed(GstAvEngine &engine, const QString &name)
{
    for (const ScreenCaptureSource &source : engine.getScreenCaptureSources(kThumbnailSize, kIconSize))
        if (source.type == ScreenCaptureSource::Window && source.name == name)
            return source;
    return std::nullopt;
}

QColor centreOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestAvWindows : public QObject {
    Q_OBJECT
private slots:
    void listsShownWindows();
    void sharesOneWindow();
};

void TestAvWindows::listsShownWindows()
{
    QVERIFY(canCaptureWindows());
    GstAvEngine engine(AvEngineOptions{QUrl(), false, true, false});
    const QColor colour(200, 30, 160);
    const QColor iconColour(20, 180, 40);
    ColourWindow window(QStringLiteral("病例讨论 — 共享测试"), colour, iconColour);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The window manager lists the window once it manages it; its contents are read from the X server.
    std::optional<ScreenCaptureSource> source;
    QVERIFY(QTest::qWaitFor(
        [&] {
            source = sourceNamed(engine, window.windowTitle());
            return source && near(centreOf(source->thumbnail), colour);
        },
        TestSupport::timeoutMs()));
    QCOMPARE(windowIdOf(*source), quint64(window.winId()));
    QVERIFY(source->thumbnail.width() <= kThumbnailSize.width()
            && source->thumbnail.height() <= kThumbnailSize.height());
    QCOMPARE(source->thumbnail.width(), kThumbnailSize.width()); // 400 x 300 keeps its shape
    QCOMPARE(source->icon.size(), kIconSize);
    QVERIFY(near(centreOf(source->icon), iconColour));

    // The screens come first; a screen carries no window id.
    const QList<ScreenCaptureSource> all = engine.getScreenCaptureSources(kThumbnailSize, kIconSize);
    QCOMPARE(all.first().type, int(ScreenCaptureSource::Screen));
    QCOMPARE(windowIdOf(all.first()), quint64(0));

    // A hidden window is no longer offered.
    window.hide();
    QVERIFY(QTest::qWaitFor([&] { return !sourceNamed(engine, window.windowTitle()); }, TestSupport::timeoutMs()));
}

void TestAvWindows::sharesOneWindow()
{
    TestSupport::AvTestServer servers;
    QVERIFY2(servers.start(), qPrintable(servers.janus().error()));
    GstAvEngine sharer(AvEngineOptions{servers.roomServer(), false, true, false});
    GstAvEngine viewer(AvEngineOptions{servers.roomServer(), false, true, false});
    // What each engine reports: its room entry, and (the viewer) the share coming and going.
    struct Reports : CloudAvClientDelegate {
        QList<int> entered;
        QList<bool> share;
        void onEnterRoom(int result) override { entered << result; }
        void onUserSubStreamAvailable(const QString &, bool available) override { share << available; }
    } sharerReports, viewerReports;
    sharer.setDelegate(&sharerReports);
    viewer.setDelegate(&viewerReports);
    for (auto [engine, user] :
         {std::pair{&sharer, QStringLiteral("10001")}, std::pair{&viewer, QStringLiteral("10002")}}) {
        EnterRoomParams params;
        params.appId = 1400000001;
        params.userId = user;
        params.userSig = servers.signatureFor(user, kRoom);
        params.roomId = kRoom;
        engine->enterRoom(params, AppScene::VideoCall);
    }
    QVERIFY(QTest::qWaitFor([&] { return !sharerReports.entered.isEmpty() && !viewerReports.entered.isEmpty(); },
                            TestSupport::timeoutMs()));
    QVERIFY(sharerReports.entered.first() >= 0 && viewerReports.entered.first() >= 0);

    // A small window in the middle of an otherwise dark screen: a share of the window is that window's colour to
    // its corners.
    const QColor colour(40, 90, 220);
    ColourWindow window(QStringLiteral("共享的窗口"), colour, Qt::yellow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.width() < window.screen()->size().width() / 2);
    std::optional<ScreenCaptureSource> source;
    QVERIFY(QTest::qWaitFor([&] { return (source = sourceNamed(sharer, window.windowTitle())).has_value(); },
                            TestSupport::timeoutMs()));

    // The viewer's view is on screen (a stream's frames come only to views on screen), its window below the shared
    // one.
    QWidget views;
    auto *seen = new QWidget(&views);
    seen->resize(320, 180);
    views.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views));
    window.raise();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    viewer.startRemoteSubStreamView(QStringLiteral("10001"), seen);
    sharer.selectScreenCaptureTarget(*source, QRect(), false, false);
    sharer.startScreenCapture(nullptr);
    VideoSurface *surface = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            surface = seen->findChild<VideoSurface *>(QLatin1String(VideoSurface::kObjectName));
            if (!surface || surface->frameCount() < 3)
                return false;
            const QImage frame = surface->lastFrame();
            return near(centreOf(frame), colour) && near(frame.pixelColor(8, 8), colour)
                   && near(frame.pixelColor(frame.width() - 8, frame.height() - 8), colour);
        },
        TestSupport::timeoutMs()));

    // The shared window goes away while it is captured: the capture fails quietly (an X error must not end the
    // process) and the share still stops.
    window.hide();
    window.windowHandle()->destroy();
    TestSupport::quietWindow(1000);
    sharer.stopScreenCapture();
    QVERIFY(QTest::qWaitFor([&] { return viewerReports.share == QList<bool>{true, false}; }, TestSupport::timeoutMs()));
    sharer.exitRoom();
    viewer.exitRoom();
}

QTEST_MAIN(TestAvWindows)
#include "tst_av_windows.moc"
