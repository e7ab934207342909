// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Application windows on an X11 desktop with a window manager: the capture sources list the shown ones with their
// titles (in each encoding X programs write them in), icons and contents, and one window shared into a room reaches
// the other member as that window alone, until the window goes away.
#include "AvTestServer.h"
#include "TestWaits.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/VideoSurface.h"
#include "platform/av/WindowSources.h"

#include <QDialog>
#include <QPainter>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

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

    void setColour(QColor colour)
    {
        m_colour = colour;
        repaint();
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

// A plain X window of another program (its own connection to the server) whose title is only the property given,
// written as the bytes given in the encoding given, as older X programs write it.
class ForeignWindow {
public:
    ForeignWindow(const QByteArray &property, const QByteArray &type, const QByteArray &value)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom(property), atom(type), 8, uint32_t(value.size()),
                            value.constData());
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~ForeignWindow() { xcb_disconnect(m_c); } // its windows go with the connection
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    [[nodiscard]] quint64 id() const { return m_window; }

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_window = 0;
};

// What an engine reports: its room entry, and (the viewer) the share coming and going.
struct Reports : CloudAvClientDelegate {
    QList<int> entered;
    QList<bool> share;
    void onEnterRoom(int result) override { entered << result; }
    void onUserSubStreamAvailable(const QString &, bool available) override { share << available; }
};

// The sharer (10001) and the viewer (10002) enter the test room.
void enterRoom(TestSupport::AvTestServer &servers, GstAvEngine &sharer, Reports &sharerReports, GstAvEngine &viewer,
               Reports &viewerReports)
{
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
}

} // namespace

class TestAvWindows : public QObject {
    Q_OBJECT
private slots:
    void listsShownWindows();
    void listsWindowsByTheirTitles_data();
    void listsWindowsByTheirTitles();
    void framesOfAWindowPartlyOffScreen();
    void sharesOneWindow();
    void sharesAWindowPartlyOffScreen();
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

    // The screens come first, named by their number; a screen carries no window id.
    const QList<ScreenCaptureSource> all = engine.getScreenCaptureSources(kThumbnailSize, kIconSize);
    QCOMPARE(all.first().type, int(ScreenCaptureSource::Screen));
    QCOMPARE(all.first().name, QStringLiteral("屏幕 1"));
    QCOMPARE(windowIdOf(all.first()), quint64(0));

    // A hidden window is no longer offered.
    window.hide();
    QVERIFY(QTest::qWaitFor([&] { return !sourceNamed(engine, window.windowTitle()); }, TestSupport::timeoutMs()));
}

void TestAvWindows::listsWindowsByTheirTitles_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("title");
    QTest::newRow("_NET_WM_NAME, Chinese")
        << QByteArray("_NET_WM_NAME") << QByteArray("UTF8_STRING") << QStringLiteral("病例讨论 notes").toUtf8()
        << QStringLiteral("病例讨论 notes");
    QTest::newRow("_NET_WM_NAME, ASCII") << QByteArray("_NET_WM_NAME") << QByteArray("UTF8_STRING")
                                         << QByteArray("case notes") << QStringLiteral("case notes");
    QTest::newRow("WM_NAME STRING, ASCII")
        << QByteArray("WM_NAME") << QByteArray("STRING") << QByteArray("plain notes") << QStringLiteral("plain notes");
    QTest::newRow("WM_NAME STRING, Latin-1")
        << QByteArray("WM_NAME") << QByteArray("STRING") << QByteArray("Caf\xe9 notes") << QStringLiteral("Café notes");
    // "终端" in GB 2312 (ESC $ ( A), then back to ASCII (ESC ( B), as an xterm in a Chinese locale writes it.
    QTest::newRow("WM_NAME COMPOUND_TEXT, Chinese")
        << QByteArray("WM_NAME") << QByteArray("COMPOUND_TEXT") << QByteArray("\x1b$(AVU6K\x1b(B notes")
        << QStringLiteral("终端 notes");
    QTest::newRow("WM_NAME COMPOUND_TEXT, ASCII") << QByteArray("WM_NAME") << QByteArray("COMPOUND_TEXT")
                                                  << QByteArray("xterm notes") << QStringLiteral("xterm notes");
    QTest::newRow("WM_NAME UTF8_STRING, Chinese")
        << QByteArray("WM_NAME") << QByteArray("UTF8_STRING") << QStringLiteral("终端 utf8").toUtf8()
        << QStringLiteral("终端 utf8");
}

// A window titled only through one property, in one encoding, is offered under that title.
void TestAvWindows::listsWindowsByTheirTitles()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, value);
    QFETCH(QString, title);
    GstAvEngine engine(AvEngineOptions{QUrl(), false, true, false});
    ForeignWindow window(property, type, value);
    QVERIFY(window.id());
    std::optional<ScreenCaptureSource> source;
    QVERIFY2(
        QTest::qWaitFor([&] { return (source = sourceNamed(engine, title)).has_value(); }, TestSupport::timeoutMs()),
        qPrintable(title));
    QCOMPARE(windowIdOf(*source), window.id());
}

// The frames of a shared window while it is partly off the screen: the window's whole size, the part on the screen
// as it is now, the rest as it last showed; wholly off the screen, the last frame again.
void TestAvWindows::framesOfAWindowPartlyOffScreen()
{
    const QColor first(40, 90, 220);
    const QColor second(230, 120, 30);
    // A window the window manager leaves alone, so that it can be put anywhere.
    ColourWindow window(QStringLiteral("部分在屏幕外"), first, Qt::yellow);
    window.setWindowFlag(Qt::X11BypassWindowManagerHint);
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowFrames frames(quint64(window.winId()));
    QImage frame;
    QVERIFY(QTest::qWaitFor(
        [&] {
            frame = frames.next();
            return near(centreOf(frame), first);
        },
        TestSupport::timeoutMs()));
    QCOMPARE(frame.size(), window.size() * window.devicePixelRatio());

    // Its left half off the screen, drawn in another colour: the right half shows it, the left half stays.
    window.move(-200, 100);
    window.setColour(second);
    QVERIFY(QTest::qWaitFor(
        [&] {
            frame = frames.next();
            return near(frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2), second);
        },
        TestSupport::timeoutMs()));
    QCOMPARE(frame.size(), window.size() * window.devicePixelRatio());
    QVERIFY(near(frame.pixelColor(frame.width() / 4, frame.height() / 2), first));

    // Wholly off the screen: the last frame again.
    window.move(-1000, 100);
    TestSupport::quietWindow(100);
    const QImage last = frames.next();
    QCOMPARE(last.size(), frame.size());
    QVERIFY(near(last.pixelColor(last.width() * 3 / 4, last.height() / 2), second));

    // A window that is gone: no frame at all for a reader that never read one.
    WindowFrames gone(0);
    QVERIFY(gone.next().isNull());
}

void TestAvWindows::sharesOneWindow()
{
    TestSupport::AvTestServer servers;
    QVERIFY2(servers.start(), qPrintable(servers.janus().error()));
    GstAvEngine sharer(AvEngineOptions{servers.roomServer(), false, true, false});
    GstAvEngine viewer(AvEngineOptions{servers.roomServer(), false, true, false});
    Reports sharerReports, viewerReports;
    enterRoom(servers, sharer, sharerReports, viewer, viewerReports);
    if (QTest::currentTestFailed())
        return;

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

// A shared window moved partly off the screen goes on being sent: frames keep coming, and the part on the screen
// shows what the window draws now.
void TestAvWindows::sharesAWindowPartlyOffScreen()
{
    TestSupport::AvTestServer servers;
    QVERIFY2(servers.start(), qPrintable(servers.janus().error()));
    GstAvEngine sharer(AvEngineOptions{servers.roomServer(), false, true, false});
    GstAvEngine viewer(AvEngineOptions{servers.roomServer(), false, true, false});
    Reports sharerReports, viewerReports;
    enterRoom(servers, sharer, sharerReports, viewer, viewerReports);
    if (QTest::currentTestFailed())
        return;

    // The viewer's view is on screen (a stream's frames come only to views on screen), shown before the shared
    // window so that it lies below it.
    QWidget views;
    auto *seen = new QWidget(&views);
    seen->resize(320, 180);
    views.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views));

    // A window the window manager leaves alone, so that it can be put partly off the screen.
    const QColor first(40, 90, 220);
    const QColor second(230, 120, 30);
    ColourWindow window(QStringLiteral("部分在屏幕外的共享"), first, Qt::yellow);
    window.setWindowFlag(Qt::X11BypassWindowManagerHint);
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ScreenCaptureSource source;
    source.type = ScreenCaptureSource::Window;
    source.name = window.windowTitle();
    source.sourceId = QVariant::fromValue(quint64(window.winId()));

    viewer.startRemoteSubStreamView(QStringLiteral("10001"), seen);
    sharer.selectScreenCaptureTarget(source, QRect(), false, false);
    sharer.startScreenCapture(nullptr);
    VideoSurface *surface = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            surface = seen->findChild<VideoSurface *>(QLatin1String(VideoSurface::kObjectName));
            return surface && surface->frameCount() >= 3 && near(centreOf(surface->lastFrame()), first);
        },
        TestSupport::timeoutMs()));

    window.move(-200, 100);
    window.setColour(second);
    const auto framesBefore = surface->frameCount();
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage frame = surface->lastFrame();
            return surface->frameCount() >= framesBefore + 5
                   && near(frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2), second);
        },
        TestSupport::timeoutMs()));
    const QImage frame = surface->lastFrame();
    QVERIFY(near(frame.pixelColor(frame.width() / 4, frame.height() / 2), first)); // as it last showed

    sharer.stopScreenCapture();
    QVERIFY(QTest::qWaitFor([&] { return viewerReports.share == QList<bool>{true, false}; }, TestSupport::timeoutMs()));
    sharer.exitRoom();
    viewer.exitRoom();
}

QTEST_MAIN(TestAvWindows)
#include "tst_av_windows.moc"
