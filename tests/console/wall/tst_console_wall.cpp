// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The video wall's tiles and its cloud path over a fake cloud client; the picker; the console's join and close.
#include "console/VLMMainWindowController.h"
#include "console/wall/VLMCaptureSourceWindowController.h"
#include "console/wall/VLMLiveDisplayViewController.h"
#include "console/wall/VLMVideoView.h"

#include "core/session/PZSingleton.h"
#include "signalling/hub/VLMSocketManage.h"

#include "FakeAvClients.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using TestSupport::FakeCloudAvClient;

namespace {

const QString kOwn = QStringLiteral("10001");

// A cloud live of the own user as host, in the session and the live given.
void fillCloudLive(UserSession &session, LiveContext &live, const QString &roomId = QStringLiteral("880501"))
{
    UserModel user;
    user.user_id = kOwn;
    session.setUsermodel(user);
    LiveDetailModel detail;
    detail.video._id = QStringLiteral("501");
    detail.video.room_id = roomId;
    detail.video.is_use_watermark = QStringLiteral("1");
    detail.setupview.is_trtc = QStringLiteral("1");
    live.setLiveInfo(detail, kOwn);
    live.setSelfIsHost(true);
    live.setAvSig(QStringLiteral("sig"));
    live.setPrivMapEncrypt(QStringLiteral("map"));
}

// The same live for a console: it still takes the live so far and its session from the global.
void openGlobalCloudLive()
{
    PZSingleton *global = PZSingleton::getInstance();
    fillCloudLive(global->session(), global->live());
}

av::ScreenCaptureSource source(int type, const QString &name)
{
    av::ScreenCaptureSource s;
    s.type = type;
    s.name = name;
    s.sourceId = name;
    return s;
}

struct AlertRecorder : AlertPresenter {
    QStringList *alerts = nullptr;
    int answer = 0;
    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        alerts->append(sheet.informative);
        if (answered)
            answered(answer);
    }
    void showErrorToast(const QString &text) override { alerts->append(text); }
};

struct CloseRecorder : VLMMainViewControllerDelegate {
    std::function<void()> onClose;
    int calls = 0;
    void liveWindowDidclose() override
    {
        ++calls;
        if (onClose)
            onClose();
    }
};

} // namespace

// Another console the session may point at while the first one closes.
struct OtherConsole : QObject, LiveConsole {
    std::optional<QList<VLMOnlineUserModel>> onlineMembers() const override { return std::nullopt; }
    QWidget *consoleView() override { return nullptr; }
    bool hasLeft() const override { return false; }
    void setSurveyList(QWidget *, VLMSurveyChangeReceiver *) override { }
    void setGiftPlayer(QObject *, VLMGiftPlayerReceiver *) override { }
};

class TstConsoleWall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        m_presenter.alerts = &m_alerts;
        PZSingleton::getInstance()->setAlertPresenter(&m_presenter);
    }
    // Windows closed by a test go before its fake client does.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void init()
    {
        m_alerts.clear();
        openCloudLive();
        openGlobalCloudLive();
    }

    // ---- tiles ----

    void deviceStatus()
    {
        VLMVideoView tile(false, nullptr, m_live, m_session);
        tile.updataVoiceStatusWith(50);
        tile.updataUserDeviceStatus({{"mic_in_use", ""}, {"cam_in_use", "front"}});
        QVERIFY(tile.isMuteShown());
        QVERIFY(!tile.isCameraCoverShown());
        QVERIFY(tile.isHidePending()); // the microphone went off: the speaking indicator goes 1 s later
        tile.updataUserDeviceStatus({{"mic_in_use", "normal"}});
        QVERIFY(!tile.isMuteShown());
        QVERIFY(tile.isCameraCoverShown());
        tile.updataVideoStatusWith(true);
        QVERIFY(!tile.isCameraCoverShown());
        tile.updataNetWith(3);
        QCOMPARE(tile.netImageName(), QStringLiteral("net_signal_3"));
    }

    void speakingRule()
    {
        VLMVideoView tile(false, nullptr, m_live, m_session);
        tile.updataVoiceStatusWith(30);
        QVERIFY(tile.isSpeakingShown());
        QCOMPARE(tile.borderWidth(), 3);
        QCOMPARE(tile.borderColor(), QColor(157, 216, 57));
        // Quiet, quiet, loud: the first quiet report starts the one hide, the loud one cancels it.
        tile.updataVoiceStatusWith(29);
        QVERIFY(tile.isHidePending());
        QTest::qWait(300);
        tile.updataVoiceStatusWith(0);
        QVERIFY(tile.isHidePending());
        tile.updataVoiceStatusWith(80);
        QVERIFY(!tile.isHidePending());
        QVERIFY(tile.isSpeakingShown());
        // Only quiet reports from now on: hidden once, about 1 s after the first of them. A later quiet report does
        // not start the second again: half a second on, at most about half of it is left.
        QElapsedTimer clock;
        clock.start();
        tile.updataVoiceStatusWith(10);
        QTest::qWait(500);
        tile.updataVoiceStatusWith(10);
        if (TestSupport::stillBefore(clock, 900)) { // else the hide may have come already on a busy machine
            QVERIFY(tile.isSpeakingShown());
            const QTimer *hide = tile.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(hide && hide->isActive());
            QVERIFY2(hide->remainingTime() < 750, qPrintable(QString::number(hide->remainingTime())));
        }
        WAIT_VERIFY(!tile.isSpeakingShown());
        QCOMPARE(tile.borderWidth(), 0);
    }

    void shareTileHasNoIndicators()
    {
        VLMVideoView share(true, nullptr, m_live, m_session);
        QVERIFY(!share.hasNetIcon());
        QVERIFY(!share.hasVoiceView());
        VLMVideoView camera(false, nullptr, m_live, m_session);
        QVERIFY(camera.hasNetIcon());
        QVERIFY(camera.hasVoiceView());
    }

    void doubleClick_data()
    {
        using D = VLMVideoView::DoubleClick;
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<RoomLayout>("layout");
        QTest::addColumn<TileLayout>("status");
        QTest::addColumn<bool>("main");
        QTest::addColumn<int>("action");
        const RoomLayout wall = RoomLayout::Wall;
        const RoomLayout slides = RoomLayout::Slides;
        const TileLayout speaker = TileLayout::Speaker;
        QTest::newRow("full screen goes back") << true << slides << speaker << false << int(D::LeaveFullScreen);
        QTest::newRow("slides") << false << slides << speaker << false << int(D::FullScreen);
        QTest::newRow("speaker, small tile") << false << wall << speaker << false << int(D::MakeMain);
        QTest::newRow("speaker, main tile") << false << wall << speaker << true << int(D::FullScreen);
        QTest::newRow("average") << false << wall << TileLayout::Average << false << int(D::FullScreen);
    }
    void doubleClick()
    {
        QFETCH(bool, fullScreen);
        QFETCH(RoomLayout, layout);
        QFETCH(TileLayout, status);
        QFETCH(bool, main);
        QFETCH(int, action);
        QCOMPARE(int(VLMVideoView::doubleClickAction(fullScreen, layout, status, main)), action);
    }

    void menu()
    {
        const QString own = kOwn;
        QCOMPARE(VLMVideoView::menuTitles(true, true, own, own), QStringList{"切换缩放模式"});
        QCOMPARE(VLMVideoView::menuTitles(true, true, "20", own), (QStringList{"切换缩放模式", "禁用麦克风"}));
        QCOMPARE(VLMVideoView::menuTitles(true, false, "20", own), QStringList{"切换缩放模式"});
        QCOMPARE(VLMVideoView::menuTitles(false, false, "20", own), QStringList{});
        // The menu is rebuilt each time it opens.
        VLMVideoView tile(false, nullptr, m_live, m_session);
        tile.setUserID(QStringLiteral("20"));
        emit tile.menu()->aboutToShow();
        emit tile.menu()->aboutToShow();
        QCOMPARE(tile.menu()->actions().size(), 2);
    }

    void fillMode()
    {
        FakeCloudAvClient client;
        VLMVideoView remote(false, &client, m_live, m_session);
        remote.setUserID(QStringLiteral("20"));
        remote.changeFillMode();
        remote.changeFillMode();
        VLMVideoView remoteShare(true, &client, m_live, m_session);
        remoteShare.setUserID(QStringLiteral("20"));
        remoteShare.changeFillMode();
        VLMVideoView own(false, &client, m_live, m_session);
        own.setUserID(kOwn);
        own.changeFillMode();
        VLMVideoView ownShare(true, &client, m_live, m_session);
        ownShare.setUserID(kOwn);
        ownShare.changeFillMode();
        QCOMPARE(ownShare.fillMode(), 0);
        QCOMPARE(client.calls, (QStringList{"setRemoteViewFillMode 20 0", "setRemoteViewFillMode 20 1",
                                            "setRemoteSubStreamViewFillMode 20 0", "setLocalViewFillMode 0"}));
    }

    // ---- the wall ----

    void tilesAndMain()
    {
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.resize(800, 600);
        VLMVideoView *a = wall.addVideoViewWithUserID(QStringLiteral("1"));
        QCOMPARE(wall.addVideoViewWithUserID(QStringLiteral("1")), a);
        VLMVideoView *share = wall.addSubStreamViewWithjUserID(QStringLiteral("1"));
        VLMVideoView *b = wall.addVideoViewWithUserID(QStringLiteral("2"));
        QVERIFY(a->isMainView() && !share->isMainView() && !b->isMainView());
        QCOMPARE(wall.getVideoCount(), 3);
        QCOMPARE(a->geometry(), QRect(0, 0, 800, 465));
        // Removing a share tile that is not main leaves the main tile.
        wall.removeVideoShareViewFromUserID(QStringLiteral("1"));
        QVERIFY(a->isMainView());
        // Removing the main tile promotes the first remaining one.
        wall.removeVideoViewFromUserID(QStringLiteral("1"));
        QVERIFY(b->isMainView());
        QCOMPARE(b->geometry(), QRect(0, 0, 800, 600));
        wall.removeVideoViewFromUserID(QStringLiteral("2"));
        QCOMPARE(wall.getVideoCount(), 0);
        QVERIFY(wall.addVideoViewWithUserID(QStringLiteral("3"))->isMainView());
    }

    // A share tile made first is never main when made; the next pass still gives the wall a main tile.
    void shareFirstStillGetsAMain()
    {
        VLMLiveDisplayViewController wall(nullptr, m_live, m_session);
        wall.resize(800, 600);
        VLMVideoView *share = wall.addSubStreamViewWithjUserID(QStringLiteral("1"));
        QVERIFY(share->isMainView());
        QCOMPARE(share->geometry(), QRect(0, 0, 800, 600));
        VLMVideoView *camera = wall.addVideoViewWithUserID(QStringLiteral("2"));
        QVERIFY(!camera->isMainView());
        QCOMPARE(camera->width(), 231);
    }

    void roomNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "880501" << true;
        QTest::newRow("largest") << "4294967295" << true;
        QTest::newRow("too large") << "4294967296" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("spaces") << " 12" << false;
        QTest::newRow("empty") << "" << false;
    }
    void roomNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(VLMLiveDisplayViewController::roomNumber(text).has_value(), accepted);
    }

    void refusedRoomIdEntersNothing()
    {
        openCloudLive(QStringLiteral("room-1"));
        FakeCloudAvClient client;
        VLMLiveDisplayViewController wall(&client, m_live, m_session);
        wall.viewDidLoad();
        QVERIFY(!client.calls.join(',').contains("enterRoom"));
        QCOMPARE(m_alerts.size(), 1);
        QVERIFY(m_alerts.first().startsWith(QStringLiteral("进入音视频房间失败")));
    }

    void failedEntry_data()
    {
        QTest::addColumn<bool>("byError");
        QTest::newRow("result below 0") << false;
        QTest::newRow("error while entering") << true;
    }
    void failedEntry()
    {
        QFETCH(bool, byError);
        FakeCloudAvClient client;
        VLMLiveDisplayViewController wall(&client, m_live, m_session);
        wall.viewDidLoad();
        if (byError)
            client.delegate()->onError(-3302, QStringLiteral("签名无效"));
        else
            client.delegate()->onEnterRoom(-3302);
        QVERIFY(!wall.isEnterRoom());
        QCOMPARE(m_alerts.size(), 1);
        QVERIFY2(m_alerts.first().startsWith(QStringLiteral("进入音视频房间失败（-3302）")),
                 qPrintable(m_alerts.first()));
        // A late success report does not count once the entry has failed.
        client.delegate()->onEnterRoom(10);
        QVERIFY(!wall.isEnterRoom());
        QCOMPARE(wall.getVideoCount(), 0);
    }

    // Entering as host: the own tile first (main), then the stage sequence and the encoder defaults in order, then
    // the remote cameras queued before entry, skipping the own id.
    void enterAsHost()
    {
        m_session.videoConfig().insert(QStringLiteral("videoFps"), QStringLiteral("24"));
        FakeCloudAvClient client;
        VLMLiveDisplayViewController wall(&client, m_live, m_session);
        wall.resize(800, 600);
        wall.viewDidLoad();
        QCOMPARE(client.delegate(), dynamic_cast<av::CloudAvClientDelegate *>(wall.session()));
        client.delegate()->onUserVideoAvailable(QStringLiteral("20"), true);
        client.delegate()->onUserVideoAvailable(kOwn, true);
        client.delegate()->onUserVideoAvailable(QStringLiteral("30"), true);
        client.delegate()->onUserVideoAvailable(QStringLiteral("40"), true);
        client.delegate()->onUserVideoAvailable(QStringLiteral("40"), false); // gone before entry: no empty tile
        QCOMPARE(wall.getVideoCount(), 0);
        client.calls.clear();
        client.delegate()->onEnterRoom(120);
        QVERIFY(wall.isEnterRoom());
        QCOMPARE(client.calls,
                 (QStringList{"setLocalViewFillMode 1", "startLocalAudio", "enableAudioVolumeEvaluation 300",
                              "startLocalPreview", "muteLocalAudio 0", "setVideoEncoderParam 108 15 800",
                              "setLocalViewMirror 0", "setVideoEncoderMirror 0", "setLocalViewRotation 0",
                              "setVideoEncoderRotation 0", "setBeautyStyle 1 7 3 3", "setRemoteViewFillMode 20 1",
                              "startRemoteView 20", "setRemoteViewFillMode 30 1", "startRemoteView 30"}));
        QCOMPARE(wall.videoKeys(), (QStringList{kOwn, "20", "30"}));
        QVERIFY(wall.videoView(kOwn)->isMainView());
        const QVariantMap &config = m_session.videoConfig();
        QCOMPARE(config.value("videoFps").toString(), QStringLiteral("15"));
        QCOMPARE(config.value("videoResolution").toString(), QStringLiteral("640x360"));
        QCOMPARE(config.value("ruddiness").toString(), QStringLiteral("3"));
        QVERIFY(m_alerts.isEmpty());

        // A second availability report reuses the tile; a remote share gets its own tile.
        client.delegate()->onUserVideoAvailable(QStringLiteral("20"), true);
        client.delegate()->onUserSubStreamAvailable(QStringLiteral("20"), true);
        QCOMPARE(wall.videoKeys(), (QStringList{kOwn, "20", "30", "20SubStream"}));
        client.delegate()->onUserSubStreamAvailable(QStringLiteral("20"), false);
        QCOMPARE(wall.getVideoCount(), 3);

        // Volumes: no id is the local user; network quality reaches remote and own tiles.
        client.delegate()->onUserVoiceVolume({{QString(), 60}, {QStringLiteral("30"), 10}}, 60);
        QVERIFY(wall.videoView(kOwn)->isSpeakingShown());
        QVERIFY(!wall.videoView("30")->isSpeakingShown());
        client.delegate()->onNetworkQuality({QString(), 2}, {{QStringLiteral("20"), 5}, {QStringLiteral("99"), 1}});
        QCOMPARE(wall.videoView(kOwn)->netImageName(), QStringLiteral("net_signal_2"));
        QCOMPARE(wall.videoView("20")->netImageName(), QStringLiteral("net_signal_5"));
    }

    void microphoneAndCamera()
    {
        FakeCloudAvClient client;
        VLMLiveDisplayViewController wall(&client, m_live, m_session);
        wall.viewDidLoad();
        client.delegate()->onEnterRoom(0);
        client.calls.clear();
        wall.disabledCamera();
        QVERIFY(wall.videoView(kOwn)->isCameraCoverShown());
        wall.enabeldCamera();
        QVERIFY(!wall.videoView(kOwn)->isCameraCoverShown());
        wall.disabledMic();
        wall.enabledMic();
        QCOMPARE(client.calls, (QStringList{"stopLocalPreview", "startLocalPreview", "stopLocalAudio",
                                            "startLocalAudio", "enableAudioVolumeEvaluation 300"}));
    }

    // Sharing through the picker: a cancelled picker starts nothing; a window becomes the target; leaving the stage
    // while sharing stops the capture and removes the own tiles.
    void screenShare()
    {
        FakeCloudAvClient client;
        client.sources = {source(1, "screen 1"), source(0, "slides"), source(-1, "none")};
        VLMSocketManage hub(m_live, m_session); // the room of the wall's live
        VLMLiveDisplayViewController wall(&client, m_live, m_session);
        wall.setRoom(&hub);
        wall.viewDidLoad();
        client.delegate()->onEnterRoom(0);
        QSignalSpy shown(&wall, &VLMLiveDisplayViewController::screenShareShown);
        client.calls.clear();

        wall.openOrCloseScreenShare(true);
        QPointer<VLMCaptureSourceWindowController> picker = wall.captureSourceWindowController();
        QVERIFY(picker);
        QCOMPARE(picker->sections().screenList.size(), 1);
        QCOMPARE(picker->sections().windowList.size(), 1);
        picker->onClose();
        QVERIFY(client.calls.isEmpty());

        wall.openOrCloseScreenShare(true);
        picker = wall.captureSourceWindowController();
        picker->endScreenShare();
        QCOMPARE(client.calls, QStringList{"stopScreenCapture"});
        QVERIFY(!wall.videoView(kOwn + "SubStream"));
        WAIT_VERIFY(!picker);

        client.calls.clear();
        wall.openOrCloseScreenShare(true);
        wall.captureSourceWindowController()->selectItem(1, 0);
        QCOMPARE(client.calls, (QStringList{"selectScreenCaptureTarget slides", "startScreenCapture",
                                            "setRemoteSubStreamViewFillMode 10001 1"}));
        QVERIFY(wall.videoView(kOwn + "SubStream"));
        QCOMPARE(shown.last().first().toBool(), true);

        hub.setIsShareScreen(true);
        client.calls.clear();
        wall.dowmCameraVideo();
        hub.setIsShareScreen(false);
        QCOMPARE(client.calls, (QStringList{"stopScreenCapture", "stopLocalAudio", "stopLocalPreview"}));
        QCOMPARE(wall.getVideoCount(), 0);
    }

    void pickerSplitAndBlocks()
    {
        const auto sections = VLMCaptureSourceWindowController::split(
            {source(0, "w1"), source(1, "s1"), source(-1, "x"), source(0, "w2")});
        QCOMPARE(sections.screenList.size(), 1);
        QCOMPARE(sections.windowList.size(), 2);
        QCOMPARE(sections.windowList.at(1).name, QStringLiteral("w2"));
        FakeCloudAvClient client;
        client.sources = {source(0, "w1")};
        auto *picker = new VLMCaptureSourceWindowController(client);
        picker->endScreenShare(); // no block: nothing
        std::optional<av::ScreenCaptureSource> chosen;
        int calls = 0;
        picker->setOnSelectSource([&](const std::optional<av::ScreenCaptureSource> &s) {
            ++calls;
            chosen = s;
        });
        picker->selectItem(1, 0);
        QCOMPARE(chosen->sourceId.toString(), QStringLiteral("w1"));
        picker->onClose();
        QCOMPARE(calls, 1);
    }

    // A single click chooses (a double click too, once); each item shows its thumbnail and, beside its name, its
    // icon. An empty window section shows only a note saying why it is empty.
    void pickerClicksAndPictures()
    {
        auto pictured = [](int type, const QString &name, QColor thumbnail, QColor icon) {
            av::ScreenCaptureSource s = source(type, name);
            s.thumbnail = QImage(300, 200, QImage::Format_RGB32);
            s.thumbnail.fill(thumbnail);
            s.icon = QImage(128, 128, QImage::Format_ARGB32);
            s.icon.fill(icon);
            return s;
        };
        FakeCloudAvClient client;
        client.sources = {pictured(1, "screen", Qt::blue, Qt::darkBlue),
                          pictured(0, "editor", QColor(200, 30, 160), QColor(20, 180, 40))};
        QPointer<VLMCaptureSourceWindowController> picker = new VLMCaptureSourceWindowController(client);
        QStringList chosen;
        picker->setOnSelectSource([&](const std::optional<av::ScreenCaptureSource> &s) {
            chosen << (s ? s->name : QStringLiteral("nil"));
            picker->close(); // as the caller does
        });
        picker->resize(1280, 720);
        picker->beginSheet(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(picker->windowNote()->isHidden());

        QListWidget *windows = picker->windowGrid();
        const QRect item = windows->visualItemRect(windows->item(0));
        const QImage shown = windows->viewport()->grab(item).toImage();
        auto count = [&shown](QColor colour) {
            int n = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    n += shown.pixelColor(x, y) == colour;
            return n;
        };
        QVERIFY(count(QColor(200, 30, 160)) > 100 * shown.devicePixelRatio()); // the thumbnail
        QVERIFY(count(QColor(20, 180, 40)) >= 16 * 16); // the icon beside the name

        QTest::mouseClick(windows->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(chosen, QStringList{"editor"});
        WAIT_VERIFY(!picker);

        picker = new VLMCaptureSourceWindowController(client);
        chosen.clear();
        picker->setOnSelectSource([&](const std::optional<av::ScreenCaptureSource> &s) {
            chosen << (s ? s->name : QStringLiteral("nil"));
            picker->close();
        });
        picker->beginSheet(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QListWidget *screens = picker->screenGrid();
        const QPoint centre = screens->visualItemRect(screens->item(0)).center();
        QTest::mouseClick(screens->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(screens->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(chosen, QStringList{"screen"});
        WAIT_VERIFY(!picker);

        // Screens only: the window section says why (this test runs on no X11 desktop).
        client.sources = {pictured(1, "screen", Qt::blue, Qt::darkBlue)};
        picker = new VLMCaptureSourceWindowController(client);
        picker->beginSheet(nullptr);
        QVERIFY(picker->windowNote()->isVisible());
        QVERIFY(picker->windowGrid()->isHidden());
        QVERIFY(picker->windowNote()->text().contains(QStringLiteral("Wayland")));
        picker->onClose();
    }

    // ---- the console ----

    void joinBuildsTheWallOnce()
    {
        FakeCloudAvClient client;
        VLMMainViewController console(PZSingleton::getInstance()->session(), nullptr);
        console.setCloudClient(&client);
        console.resize(1200, 800);
        console.socketJoinRoomSuccess();
        QPointer<VLMLiveDisplayViewController> wall = console.displayVC();
        QVERIFY(wall);
        QCOMPARE(wall->geometry(), QRect(315, 0, 885, 760));
        QCOMPARE(client.calls.filter("enterRoom").size(), 1);
        QLabel *watermark = console.waterImageView();
        QVERIFY(watermark);
        QCOMPARE(watermark->geometry(), QRect(970, 701, 200, 29));
        console.socketJoinRoomSuccess();
        QCOMPARE(console.displayVC(), wall.data());
        QCOMPARE(console.waterImageView(), watermark);
        QCOMPARE(console.findChildren<QLabel *>(QStringLiteral("waterImageView")).size(), 1);
        QCOMPARE(client.calls.filter("enterRoom").size(), 1);
    }

    // Closing with a wall leaves the audio/video room before the window goes; the live list may open the next
    // live while being told, and the session then keeps pointing at the new console.
    void closeOrderAndFields()
    {
        FakeCloudAvClient client;
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), nullptr, window);
        console->setCloudClient(&client);
        PZSingleton *session = PZSingleton::getInstance();
        session->setMainWindowC(window);
        session->setMainVideoViewVC(console);
        console->socketJoinRoomSuccess();
        client.delegate()->onEnterRoom(0);
        OtherConsole next;
        QWidget nextWindow;
        CloseRecorder list;
        list.onClose = [&] {
            session->setMainVideoViewVC(&next);
            session->setMainWindowC(&nextWindow);
        };
        console->setDelegate(&list);
        client.calls.clear();
        console->closeLive();
        QCOMPARE(client.calls, (QStringList{"stopLocalAudio", "stopLocalPreview", "stopBGM", "exitRoom"}));
        QCOMPARE(client.delegate(), nullptr);
        QCOMPARE(list.calls, 1);
        QVERIFY(session->mainVideoViewVC() == &next);
        QCOMPARE(session->mainWindowC(), &nextWindow);
        QVERIFY(!session->selfIsHost());
        session->setMainVideoViewVC(nullptr);
        session->setMainWindowC(nullptr);
    }

    void closeWithCompletion()
    {
        // No wall (the room was never joined): the completion runs at once.
        {
            auto *window = new QWidget;
            window->setAttribute(Qt::WA_DeleteOnClose);
            auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), nullptr, window);
            int done = 0;
            console->closeLiveWith([&](bool ok) { done += ok ? 1 : 100; });
            QCOMPARE(done, 1);
        }
        openGlobalCloudLive(); // the first close cleared the live
        FakeCloudAvClient client;
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), nullptr, window);
        console->setCloudClient(&client);
        PZSingleton::getInstance()->setMainVideoViewVC(console);
        console->socketJoinRoomSuccess();
        client.delegate()->onEnterRoom(0);
        int done = 0;
        console->closeLiveWith([&](bool ok) {
            // The session forgot the console before the wall left the room.
            QCOMPARE(PZSingleton::getInstance()->mainVideoViewVC(), nullptr);
            done += ok ? 1 : 100;
        });
        QCOMPARE(done, 1);
        QVERIFY(client.calls.contains("exitRoom"));
    }

    // The close button asks first: "取消" keeps the live, "确定" closes it.
    void closeButtonAsks()
    {
        QPointer<VLMMainWindowController> window =
            new VLMMainWindowController(PZSingleton::getInstance()->session(), nullptr);
        window->show();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window && window->isVisible());
        QCOMPARE(m_alerts, QStringList{QStringLiteral("您确定要退出直播?")});
        QVERIFY(!window->contentViewController()->hasLeft());
        m_presenter.answer = 1;
        window->close();
        m_presenter.answer = 0;
        WAIT_VERIFY(!window);
    }

private:
    // The live and the session the walls and tiles are handed, as the console hands its own.
    void openCloudLive(const QString &roomId = QStringLiteral("880501")) { fillCloudLive(m_session, m_live, roomId); }

    QStringList m_alerts;
    AlertRecorder m_presenter;
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstConsoleWall)
#include "tst_console_wall.moc"
