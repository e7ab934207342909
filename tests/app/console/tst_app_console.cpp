// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The live console as the application assembles it, on the stand-in and a real room media server, following the
// room's layout: the materials panel's start buttons through a presentation of another member and one of its own;
// on the older audio/video path a live that opens in its own layout mode, the check-in form that stays above the
// slides, and a full-screen tile that the slides' column takes back; a recording opened after a live plays.
#include "app/AppRoot.h"
#include "console/VLMMainWindowController.h"
#include "console/wall/VideoWallLayout.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "content/history/VLMVideoPlayViewController.h"
#include "content/slides/VLMSlideListViewController.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "platform/av/GstLegacyAvStack.h"
#include "platform/av/VideoSurface.h"
#include "platform/media/MediaPlayback.h"

#include "AvTestServer.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "WidgetPixels.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// A layout record pushed into the room by a member who is not connected (another presenter's client).
QJsonObject layoutFrame(const QString &roomId, const QString &layout, const QString &presenter)
{
    QJsonObject raw{{QStringLiteral("layout"), layout}};
    if (layout == QLatin1String("ppt"))
        raw.insert(QStringLiteral("ppt_folder_speak"),
                   QJsonObject{{QStringLiteral("folder_id"), 7001}, {QStringLiteral("speak_id"), presenter}});
    return {{QStringLiteral("action"), QStringLiteral("push_layout_sync")},
            {QStringLiteral("type"), QStringLiteral("room")},
            {QStringLiteral("room_id"), roomId},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("raw"), raw}}}};
}

// Whether every listed deck offers "开始演讲".
bool startButtonsShown(const VLMSlideListViewController *panel)
{
    if (!panel || panel->dataAry().isEmpty())
        return false;
    for (int row = 0; row < panel->dataAry().size(); ++row) {
        const VLMSlideListTableCellView *cell = panel->cellAt(row);
        if (!cell || !cell->actionButton()->isVisible())
            return false;
    }
    return true;
}

bool startButtonsHidden(const VLMSlideListViewController *panel)
{
    if (!panel || panel->dataAry().isEmpty())
        return false;
    for (int row = 0; row < panel->dataAry().size(); ++row)
        if (panel->cellAt(row)->actionButton()->isVisible())
            return false;
    return true;
}

QRect frame(const VLMVideoView *tile)
{
    return tile ? tile->geometry() : QRect();
}

} // namespace

class TstAppConsole : public QObject {
    Q_OBJECT
private slots:

    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_servers.standin()));
        QVERIFY2(m_servers.startMediaServer(), qPrintable(m_servers.janus().error()));
        m_room = standin::StandinRoom::of(m_servers.standin());
    }

    // Host 10001 of live 501. The compere presents while the host opens the materials panel, then the host
    // presents a deck of its own: the start buttons are there exactly while the room shows no slides.
    void materialsPanelFollowsTheRoomLayout()
    {
        AppRoot root(m_session);
        const auto closing = qScopeGuard([&root] { closeConsole(root); });
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        TestSupport::signInAs(m_servers.standin(), m_session, QStringLiteral("10001"));
        m_room->injectAs(QStringLiteral("10002"),
                         layoutFrame(QStringLiteral("880501"), QStringLiteral("ppt"), QStringLiteral("10002")));
        session->launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        VLMMainViewController *console = openedConsole();
        QVERIFY(console);
        WAIT_VERIFY(console->slideShowVC());

        // A panel made while another member presents offers no start; it does once the slides end.
        chooseMenuItem(console, QStringLiteral("ppt"));
        QPointer<VLMSlideListViewController> panel = qobject_cast<VLMSlideListViewController *>(console->slideListVC());
        QVERIFY(panel);
        WAIT_VERIFY(startButtonsHidden(panel));
        m_room->injectAs(QStringLiteral("10002"), layoutFrame(QStringLiteral("880501"), QStringLiteral("normal"), {}));
        WAIT_VERIFY(!console->slideShowVC());
        WAIT_VERIFY(startButtonsShown(panel));

        // The host presents: nobody can start another deck until the presentation ends.
        panel->cellAt(0)->actionButton()->click();
        WAIT_VERIFY(console->slideShowVC());
        WAIT_VERIFY(startButtonsHidden(panel));
        auto *end = console->findChild<QToolButton *>(QStringLiteral("closePPT"));
        QVERIFY(end);
        WAIT_VERIFY(end->isVisible());
        end->click();
        WAIT_VERIFY(!console->slideShowVC());
        WAIT_VERIFY(startButtonsShown(panel));
    }

    // Live 502 is on the older path, in the average layout, and asks for a check-in; its host 10002 and guest 10003
    // are on stage in the media room, and the compere 10001 opens it.
    void olderPathLiveInItsLayout()
    {
        av::GstLegacyAvStack host(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        av::GstLegacyAvStack guest(av::AvEngineOptions{m_servers.roomServer(), false, true, false});
        QVERIFY(enterLegacyRoom(host, QStringLiteral("10002"), QStringLiteral("LiveMaster"), true));
        QVERIFY(enterLegacyRoom(guest, QStringLiteral("10003"), QStringLiteral("LiveGuest"), false));

        AppRoot root(m_session);
        const auto closing = qScopeGuard([&root] { closeConsole(root); });
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        TestSupport::signInAs(m_servers.standin(), m_session, QStringLiteral("10001"));
        session->launchLiveWithID(QStringLiteral("502"), QString(), nullptr);
        VLMMainViewController *console = openedConsole();
        QVERIFY(console);
        WAIT_VERIFY(console->displayVC() && console->liveBottomToolsVC());
        VLMLiveDisplayViewController *wall = console->displayVC();
        LiveBottomToolsViewController *bar = console->liveBottomToolsVC();
        WAIT_COMPARE(wall->videoKeys().size(), 2);
        const QStringList keys = wall->videoKeys();
        QVERIFY(keys.contains(QStringLiteral("10002_camera")) && keys.contains(QStringLiteral("10003_camera")));
        VLMVideoView *first = wall->videoView(keys.at(0));
        VLMVideoView *second = wall->videoView(keys.at(1));

        // The live's layout mode: two tiles side by side, and the button offers the speaker layout.
        const QSizeF size = wall->size();
        QCOMPARE(frame(first), VideoWallLayout::averageFrame(0, 2, size).toRect());
        QCOMPARE(frame(second), VideoWallLayout::averageFrame(1, 2, size).toRect());
        QCOMPARE(LiveBottomToolsViewController::imageOf(bar->updataLayoutBtn()), QStringLiteral("讲者"));
        // Its first press selects the speaker layout.
        bar->updataLayoutBtn()->click();
        QCOMPARE(LiveBottomToolsViewController::imageOf(bar->updataLayoutBtn()), QStringLiteral("均分"));
        VLMVideoView *main = first->isMainView() ? first : second;
        QCOMPARE(frame(main), QRect(0, 0, wall->width(), wall->height() - int(VideoWallLayout::kMainBottomInset)));

        // The check-in form stays on top when the slides come.
        WAIT_VERIFY(console->checkIn()->checkInfoVC());
        QWidget *form = console->checkIn()->checkInfoVC();
        m_room->injectAs(QStringLiteral("10002"),
                         layoutFrame(QStringLiteral("880502"), QStringLiteral("ppt"), QStringLiteral("10002")));
        WAIT_VERIFY(console->slideShowVC());
        QWidget *slides = console->slideShowVC()->slideShowView();
        QVERIFY(slides->isVisible());
        QWidget *onTop = console->childAt(slides->geometry().center());
        QVERIFY(onTop == form || form->isAncestorOf(onTop));

        // A full-screen tile is taken back into the slides' column by the next pass, and so is the tile after it.
        WAIT_COMPARE(frame(first), VideoWallLayout::equalFrame(0, wall->size()).toRect());
        QTest::mouseDClick(first, Qt::LeftButton);
        QVERIFY(first->isFullScreen());
        QCOMPARE(first->parentWidget(), static_cast<QWidget *>(console));
        console->window()->resize(console->window()->width() + 40, console->window()->height());
        WAIT_COMPARE(first->parentWidget(), static_cast<QWidget *>(wall));
        WAIT_COMPARE(frame(first), VideoWallLayout::equalFrame(0, wall->size()).toRect());
        QCOMPARE(frame(second), VideoWallLayout::equalFrame(1, wall->size()).toRect());
        QVERIFY(first->isFullScreen());
    }

    // The host's live on the room media server (the audio/video engine sends the camera and shows it), closed, and
    // then a recording in the same process: its video shows pictures and moves on, nothing fails.
    void recordingPlaysAfterALive()
    {
        AppRoot root(m_session);
        PZSingleton *session = PZSingleton::getInstance();
        // The alerts of the code under test go through the process-wide alert presenter.
        session->setAlertPresenter(&m_alerts);
        TestSupport::signInAs(m_servers.standin(), m_session, QStringLiteral("10001"));
        session->launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        VLMMainViewController *console = openedConsole();
        QVERIFY(console);
        // The surfaces are the audio/video module's widgets, known by name.
        const auto cameraShown = [console] {
            for (const QWidget *surface :
                 console->findChildren<QWidget *>(QLatin1String(av::VideoSurface::kObjectName)))
                if (surface->property("frameCount").toInt() > 2)
                    return true;
            return false;
        };
        WAIT_VERIFY(cameraShown());
        closeConsole(root);
        QVERIFY(!session->mainWindowC());

        session->launchLiveWithID(QStringLiteral("531"), QString(), nullptr);
        WAIT_VERIFY(qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC()));
        auto *viewer = qobject_cast<VLMLiveHistoryViewController *>(session->liveHistoryVC());
        const auto closing = qScopeGuard([viewer, session] {
            viewer->closeLive();
            if (!QTest::qWaitFor([session] { return !session->liveHistoryVC(); }, TestSupport::timeoutMs()))
                qWarning("the recording did not close");
        });
        // The pane makes its player once the recording's address has arrived.
        WAIT_VERIFY(viewer->videoPlayVC() && viewer->videoPlayVC()->player());
        VLMVideoPlayViewController *pane = viewer->videoPlayVC();
        QSignalSpy failures(pane->player(), &MediaPlayback::failed);
        auto *picture = pane->findChild<QWidget *>(QStringLiteral("MediaPlaybackFrame"));
        QVERIFY(picture);
        WAIT_VERIFY(TestSupport::hasBrightPixel(picture->grab().toImage()) && pane->recordingTime() > 0.5);
        QVERIFY2(failures.isEmpty(), failures.isEmpty() ? "" : qPrintable(failures.first().first().toString()));
    }

private:
    static VLMMainViewController *openedConsole()
    {
        PZSingleton *session = PZSingleton::getInstance();
        if (!QTest::qWaitFor([session] { return qobject_cast<VLMMainWindowController *>(session->mainWindowC()); },
                             TestSupport::timeoutMs()))
            return nullptr;
        return qobject_cast<VLMMainWindowController *>(session->mainWindowC())->contentViewController();
    }

    static void chooseMenuItem(VLMMainViewController *console, const QString &name)
    {
        WAIT_VERIFY(console->menuVC());
        const QList<VLMMenuCellModel> &items = console->menuVC()->dataAry();
        for (int row = 0; row < items.size(); ++row)
            if (items.at(row).itemName == name)
                console->menuVC()->selectRow(row);
    }

    // Closes the open console, if any, before the application's objects go.
    static void closeConsole(AppRoot &root)
    {
        QPointer<QObject> window = PZSingleton::getInstance()->mainWindowC();
        root.closeLiveConsole({});
        if (!QTest::qWaitFor([&window] { return !window; }, TestSupport::timeoutMs()))
            qWarning("the console did not close");
    }

    bool enterLegacyRoom(av::GstLegacyAvStack &stack, const QString &userId, const QString &role, bool create)
    {
        constexpr int kRoom = 880502;
        int initCode = -1;
        stack.initSdk(1400000001, [&initCode](int code) { initCode = code; });
        if (!QTest::qWaitFor([&initCode] { return initCode != -1; }, TestSupport::timeoutMs()) || initCode != 0)
            return false;
        const QString sig = m_servers.signatureFor(userId, kRoom);
        if (!run([&](auto ok, auto fail) { stack.login(userId, sig, ok, fail); }))
            return false;
        av::LegacyLiveOptions options;
        options.controlRole = role;
        options.autoCamera = true;
        options.autoMic = true;
        return run([&](auto ok, auto fail) {
            if (create)
                stack.createRoom(kRoom, options, ok, fail);
            else
                stack.joinRoom(kRoom, options, ok, fail);
        });
    }

    static bool run(const std::function<void(av::LegacySuccess, av::LegacyFailure)> &call)
    {
        return TestSupport::legacyCallSucceeds(call);
    }

    TestSupport::AvTestServer m_servers;
    TestSupport::RecordingAlerts m_alerts;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The signed-in session handed to the application root.
    UserSession m_session;
    standin::StandinRoom *m_room = nullptr;
};

QTEST_MAIN(TstAppConsole)
#include "tst_app_console.moc"
