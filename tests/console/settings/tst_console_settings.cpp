// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The settings window: the cloud screen's devices, encoder, mirrors, rotations and beauty against the video settings
// record and a fake cloud client; the music list and its loop; the older path's screen and its road to the filter.
#include "console/VLMMainViewController.h"
#include "console/settings/CloudSetingViewController.h"
#include "console/settings/VLMBGMCell.h"
#include "console/settings/VLMBGMPlayList.h"
#include "console/settings/VLMVideoSetingWindowController.h"

#include "core/session/PZSingleton.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

using TestSupport::FakeCloudAvClient;
using TestSupport::FakeLegacyAvStack;

namespace {

// The live as a console takes it over when it opens: the console still takes the live so far and the signed-in
// session from the global.
void openGlobalLive(bool cloud)
{
    PZSingleton *session = PZSingleton::getInstance();
    LiveDetailModel detail;
    detail.video._id = QStringLiteral("501");
    detail.video.room_id = QStringLiteral("880501");
    detail.setupview.is_trtc = cloud ? QStringLiteral("1") : QStringLiteral("0");
    session->setLiveInfo(detail);
    session->setSelfIsHost(true);
    session->setIsCompere(false);
    session->setIsSpeaker(false);
}

struct LevelRecorder : VLMVideoSetingWindowControllerDelegate {
    QStringList calls;
    void setingBeautyValueChange(int level) override { calls.append(QStringLiteral("beauty %1").arg(level)); }
    void setingWhiteValueChange(int level) override { calls.append(QStringLiteral("white %1").arg(level)); }
};

} // namespace

class TstConsoleSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void init()
    {
        m_alerts.texts.clear();
        m_session.videoConfig().clear();
        openLive(true);
        openGlobalLive(true);
    }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // ---- encoder -------------------------------------------------------------------------------------------------

    void encoderTable_data()
    {
        QTest::addColumn<int>("resolutionRow");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("identifier");
        QTest::addColumn<int>("fpsRow");
        QTest::addColumn<int>("fps");
        QTest::newRow("160x160") << 0 << "160x160" << 3 << 0 << 15;
        QTest::newRow("320x180") << 1 << "320x180" << 104 << 1 << 20;
        QTest::newRow("320x240") << 2 << "320x240" << 56 << 2 << 24;
        QTest::newRow("480x480") << 3 << "480x480" << 7 << 0 << 15;
        QTest::newRow("640x360") << 4 << "640x360" << 108 << 1 << 20;
        QTest::newRow("640x480") << 5 << "640x480" << 62 << 2 << 24;
        QTest::newRow("960x540") << 6 << "960x540" << 110 << 0 << 15;
        QTest::newRow("1280x720") << 7 << "1280x720" << 112 << 2 << 24;
    }

    // A resolution choice hands its identifier with the current frame rate and bitrate; a frame-rate choice the
    // same with the new rate. The record follows each choice.
    void encoderTable()
    {
        QFETCH(int, resolutionRow);
        QFETCH(QString, resolution);
        QFETCH(int, identifier);
        QFETCH(int, fpsRow);
        QFETCH(int, fps);
        m_session.videoConfig().insert(QStringLiteral("videoBitrate"), QStringLiteral("1200"));
        FakeCloudAvClient client;
        CloudSetingViewController screen(&client, m_live, m_session);
        client.calls.clear();
        screen.resolutionPopUpBtnClick(resolutionRow);
        QCOMPARE(client.calls, QStringList{QStringLiteral("setVideoEncoderParam %1 15 1200").arg(identifier)});
        QCOMPARE(configValue("videoResolution"), resolution);
        screen.fpsPopUpBtnClick(fpsRow);
        QCOMPARE(client.calls.last(), QStringLiteral("setVideoEncoderParam %1 %2 1200").arg(identifier).arg(fps));
        QCOMPARE(configValue("videoFps"), QString::number(fps));
        QCOMPARE(configValue("videoBitrate"), QStringLiteral("1200"));
    }

    // Opened before the first time on stage (empty record): every control shows the defaults, and a bitrate change
    // sends a whole set of parameters and fills the record with texts.
    void defaultsBeforeFirstStage()
    {
        FakeCloudAvClient client;
        CloudSetingViewController screen(&client, m_live, m_session);
        QCOMPARE(screen.resolutionPopUpBtn()->currentText(), QStringLiteral("640x360"));
        QCOMPARE(screen.fpsPopUpBtn()->currentText(), QStringLiteral("15fps"));
        QCOMPARE(screen.bitrateLabel()->text(), QStringLiteral("800kbps"));
        QCOMPARE(screen.bitrateSlider()->value(), 800);
        QCOMPARE(screen.localMirrorBtn()->property("imageName").toString(), QStringLiteral("off02"));
        QCOMPARE(screen.remoteMirrorBtn()->property("imageName").toString(), QStringLiteral("off02"));
        QCOMPARE(screen.chosenLocalRotation(), 101);
        QCOMPARE(screen.chosenRemoteRotation(), 201);
        QCOMPARE(screen.beautySlider(1)->value(), 7);
        QCOMPARE(screen.beautySlider(2)->value(), 3);
        QCOMPARE(screen.beautySlider(3)->value(), 3);
        QVERIFY(!client.calls.contains("setLocalViewRotation 0")); // showing sets nothing

        client.calls.clear();
        screen.bitrateSlider()->setValue(1000);
        QCOMPARE(client.calls, QStringList{"setVideoEncoderParam 108 15 1000"});
        QCOMPARE(screen.bitrateLabel()->text(), QStringLiteral("1000kbps"));
        QCOMPARE(configValue("videoBitrate"), QStringLiteral("1000"));
        QCOMPARE(configValue("videoResolution"), QStringLiteral("640x360"));
        QCOMPARE(configValue("videoFps"), QStringLiteral("15"));

        // A record written by an earlier time on stage is shown as it is.
        QVariantMap &config = m_session.videoConfig();
        config.insert(QStringLiteral("videoResolution"), QStringLiteral("1280x720"));
        config.insert(QStringLiteral("videoFps"), QStringLiteral("24"));
        config.insert(QStringLiteral("localMirror"), QStringLiteral("1"));
        config.insert(QStringLiteral("remoteRotation"), QStringLiteral("180"));
        CloudSetingViewController again(&client, m_live, m_session);
        QCOMPARE(again.resolutionPopUpBtn()->currentText(), QStringLiteral("1280x720"));
        QCOMPARE(again.fpsPopUpBtn()->currentText(), QStringLiteral("24fps"));
        QCOMPARE(again.localMirrorBtn()->property("imageName").toString(), QStringLiteral("on02"));
        QCOMPARE(again.chosenRemoteRotation(), 202);
    }

    // ---- devices -------------------------------------------------------------------------------------------------

    // The current devices are selected by id, and a choice sets the id of the chosen item even when the client's
    // list has changed since the screen was filled.
    void devicesById()
    {
        FakeCloudAvClient client;
        client.cameras = {{"Front", "cam-a"}, {"USB", "cam-b"}};
        client.mics = {{"Built-in", "mic-a"}, {"Headset", "mic-b"}};
        client.speakers = {{"Speakers", "spk-a"}};
        client.setCurrentCameraDevice("cam-b");
        client.setCurrentMicDevice("mic-a");
        CloudSetingViewController screen(&client, m_live, m_session);
        QCOMPARE(screen.cameraPopUpBtn()->currentText(), QStringLiteral("USB"));
        QCOMPARE(screen.micPopUpBtn()->currentText(), QStringLiteral("Built-in"));
        QCOMPARE(screen.speakerDevicePopUpBtn()->count(), 1);

        client.cameras = {{"USB", "cam-b"}}; // the front camera went away meanwhile
        client.mics = {{"Headset", "mic-b"}, {"Built-in", "mic-a"}};
        client.calls.clear();
        screen.cameraPopUpBtnClick(0);
        screen.micPopUpBtnClick(1);
        screen.speakerDevicePopUpBtnClick(0);
        QCOMPARE(client.calls, (QStringList{"setCurrentCameraDevice cam-a", "setCurrentMicDevice mic-b",
                                            "setCurrentSpeakerDevice spk-a"}));
        QCOMPARE(screen.cameraPopUpBtn()->currentIndex(), 0);
        QVERIFY(m_session.videoConfig().isEmpty()); // devices are not part of the record
    }

    // ---- mirrors, rotations, beauty ------------------------------------------------------------------------------

    void mirrorsAndRotations()
    {
        FakeCloudAvClient client;
        m_session.videoConfig().insert(QStringLiteral("localRotation"), QStringLiteral("45"));
        CloudSetingViewController screen(&client, m_live, m_session);
        QCOMPARE(screen.chosenLocalRotation(), 0); // an unknown value marks no button
        client.calls.clear();

        screen.localMirrorBtnClick();
        QCOMPARE(configValue("localMirror"), QStringLiteral("1"));
        QCOMPARE(screen.localMirrorBtn()->property("imageName").toString(), QStringLiteral("on02"));
        screen.localMirrorBtnClick();
        screen.remoteMirrorBtnClick();
        QCOMPARE(configValue("localMirror"), QStringLiteral("0"));
        QCOMPARE(configValue("remoteMirror"), QStringLiteral("1"));

        screen.localRotationBtnClick(101); // "45" is not "0": stored and set
        screen.localRotationBtnClick(101); // already chosen: nothing
        screen.localRotationBtnClick(104);
        screen.localRotationBtnClick(105); // not a rotation button
        screen.remoteRotationBtnClick(201); // the record's missing value reads "0": nothing
        screen.remoteRotationBtnClick(202);
        QCOMPARE(client.calls,
                 (QStringList{"setLocalViewMirror 1", "setLocalViewMirror 0", "setVideoEncoderMirror 1",
                              "setLocalViewRotation 0", "setLocalViewRotation 3", "setVideoEncoderRotation 2"}));
        QCOMPARE(configValue("localRotation"), QStringLiteral("270"));
        QCOMPARE(configValue("remoteRotation"), QStringLiteral("180"));
        QCOMPARE(screen.chosenLocalRotation(), 104);
        QCOMPARE(screen.chosenRemoteRotation(), 202);
        QVERIFY(screen.rotationButton(104)->property("chosen").toBool());
        QVERIFY(!screen.rotationButton(101)->property("chosen").toBool());
    }

    // The second slider is the whiteness and the third the ruddiness, in the client's call and in the record.
    void beautySliders()
    {
        FakeCloudAvClient client;
        CloudSetingViewController screen(&client, m_live, m_session);
        client.calls.clear();
        screen.beautySlider(2)->setValue(5);
        screen.beautySlider(3)->setValue(8);
        screen.beautySlider(1)->setValue(2);
        QCOMPARE(client.calls,
                 (QStringList{"setBeautyStyle 1 7 5 3", "setBeautyStyle 1 7 5 8", "setBeautyStyle 1 2 5 8"}));
        QCOMPARE(configValue("beauty"), QStringLiteral("2"));
        QCOMPARE(configValue("whiteness"), QStringLiteral("5"));
        QCOMPARE(configValue("ruddiness"), QStringLiteral("8"));
    }

    // ---- music list ----------------------------------------------------------------------------------------------

    // Three files into an empty list: the first plays at once and is current; a path already listed is skipped.
    void musicAdding()
    {
        FakeCloudAvClient client;
        VLMBGMPlayList list(&client);
        list.prepare();
        list.addPaths({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
        list.addPaths({"/m/b.mp3", "/m/d.mp3"});
        QCOMPARE(client.calls, (QStringList{"setBGMVolume 50", "stopBGM", "playBGM /m/a.mp3"}));
        QCOMPARE(list.BGMListArray().size(), 4);
        QCOMPARE(list.BGMListArray().at(3).path, QStringLiteral("/m/d.mp3"));
        QVERIFY(list.BGMListArray().at(0).isPlaying);
        QVERIFY(!list.BGMListArray().at(1).isPlaying);
        QVERIFY(list.isBGMPlaying());
        QVERIFY(list.isOpenLoop());
    }

    // With the loop on, the end of the last file starts the first; the end is taken once, from whichever report
    // comes first, and reports of a replaced playback are ignored.
    void musicLoop()
    {
        FakeCloudAvClient client;
        VLMBGMPlayList list(&client);
        list.addPaths({"/m/a.mp3", "/m/b.mp3"});
        list.selectRow(1);
        const auto oldComplete = client.bgmComplete;
        const auto progress = client.bgmProgress;
        const auto complete = client.bgmComplete;
        client.calls.clear();
        progress(1000, 90000);
        progress(90500, 90000); // past the total: the end
        complete(0); // the same end reported again
        QCOMPARE(client.calls, (QStringList{"stopBGM", "playBGM /m/a.mp3"}));
        QCOMPARE(list.currentSelect(), 0);
        QVERIFY(list.BGMListArray().at(0).isPlaying);
        QVERIFY(!list.BGMListArray().at(1).isPlaying);
        oldComplete(0); // superseded
        QCOMPARE(client.calls.size(), 2);

        // One file only: it starts again.
        VLMBGMPlayList single(&client);
        single.addPaths({"/m/only.mp3"});
        client.calls.clear();
        client.bgmComplete(0);
        QCOMPARE(client.calls, (QStringList{"stopBGM", "playBGM /m/only.mp3"}));

        // The client stopped the music itself: nothing plays and the loop does not move on.
        client.calls.clear();
        client.bgmComplete(av::ErrMusicInterrupted);
        QVERIFY(!single.isBGMPlaying());
        QVERIFY(client.calls.isEmpty());
        QVERIFY(single.BGMListArray().at(0).isPlaying); // still the current entry
    }

    // With the loop off the end stops; the play button plays the same file again; stopping ignores late reports.
    void musicWithoutLoop()
    {
        FakeCloudAvClient client;
        VLMBGMPlayList list(&client);
        list.addPaths({"/m/a.mp3", "/m/b.mp3"});
        list.setOpenLoop(false);
        client.bgmProgress(60000, 60000);
        QVERIFY(!list.isBGMPlaying());
        QCOMPARE(list.currentSelect(), 0);
        client.calls.clear();
        QVERIFY(list.stopOrPlay());
        QCOMPARE(client.calls, (QStringList{"stopBGM", "playBGM /m/a.mp3"}));
        QVERIFY(list.stopOrPlay());
        QVERIFY(!list.isBGMPlaying());
        list.setOpenLoop(true);
        client.calls.clear();
        client.bgmComplete(0); // the stopped playback's end
        QVERIFY(client.calls.isEmpty());

        // A file the client cannot play is not shown as playing.
        list.selectRow(1);
        client.bgmBegin(-3306);
        QVERIFY(!list.isBGMPlaying());

        VLMBGMPlayList empty(&client);
        QVERIFY(!empty.stopOrPlay());
    }

    void musicDeleting()
    {
        FakeCloudAvClient client;
        VLMBGMPlayList list(&client);
        list.addPaths({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
        list.selectRow(2);
        QCOMPARE(list.deleteRow(2), VLMBGMPlayList::DeleteResult::RefusedPlaying);
        QCOMPARE(list.deleteRow(0), VLMBGMPlayList::DeleteResult::Removed);
        QCOMPARE(list.currentSelect(), 1);
        QCOMPARE(list.BGMListArray().at(1).path, QStringLiteral("/m/c.mp3"));
        QVERIFY(list.BGMListArray().at(1).isPlaying);
        QCOMPARE(list.deleteRow(5), VLMBGMPlayList::DeleteResult::Ignored);
        list.stopOrPlay();
        QCOMPARE(list.deleteRow(1), VLMBGMPlayList::DeleteResult::Removed);
        QCOMPARE(list.BGMListArray().size(), 1);
        QCOMPARE(list.currentSelect(), 0);
        QVERIFY(list.BGMListArray().at(0).isPlaying);
    }

    // The music tab on the screen: only for speakers, comperes and hosts; the table, the button and the row choice.
    void musicTab()
    {
        m_live.setSelfIsHost(false);
        FakeCloudAvClient client;
        CloudSetingViewController screen(&client, m_live, m_session);
        QTabWidget *tabs = screen.tabView();
        const int music = tabs->indexOf(tabs->findChild<QWidget *>(QStringLiteral("BGM")));
        QVERIFY(music > 0);
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(music);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(m_alerts.texts, QStringList{QStringLiteral("您没有权限")});
        m_live.setIsSpeaker(true);
        tabs->setCurrentIndex(music);
        QCOMPARE(tabs->currentIndex(), music);

        QCOMPARE(screen.playOrStopBtn()->text(), QStringLiteral("开始播放"));
        screen.stopBGMBtnClick(); // empty list: the file chooser opens
        QVERIFY(screen.openPanel());
        screen.openPanel()->reject();

        screen.addFiles({"/m/a.mp3", "/m/b.mp3"});
        QCOMPARE(screen.tableView()->count(), 2);
        QCOMPARE(screen.playOrStopBtn()->text(), QStringLiteral("停止音乐"));
        auto *cell = qobject_cast<VLMBGMCell *>(screen.tableView()->itemWidget(screen.tableView()->item(0)));
        QVERIFY(cell && !cell->selectTag()->isHidden());
        QCOMPARE(cell->titleLabel()->text(), QStringLiteral("/m/a.mp3"));

        // A right click on a row does not choose it; a left click does.
        screen.resize(560, 420);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, TestSupport::timeoutMs()));
        client.calls.clear();
        const QPoint second = screen.tableView()->visualItemRect(screen.tableView()->item(1)).center();
        QTest::mouseClick(screen.tableView()->viewport(), Qt::RightButton, {}, second);
        TestSupport::quietWindow(50);
        QVERIFY(client.calls.isEmpty());
        QTest::mouseClick(screen.tableView()->viewport(), Qt::LeftButton, {}, second);
        WAIT_COMPARE(client.calls, (QStringList{"stopBGM", "playBGM /m/b.mp3"}));
        QVERIFY(screen.tableView()->selectedItems().isEmpty());
        screen.DeleteBGM(1);
        QCOMPARE(m_alerts.last(), QStringLiteral("正在播放,无法删除"));
        QCOMPARE(screen.tableView()->count(), 2);

        screen.openLoopBtnClick();
        QCOMPARE(screen.openLoopBtn()->property("imageName").toString(), QStringLiteral("off"));
        screen.voiceSlider()->setValue(80);
        QCOMPARE(client.calls.last(), QStringLiteral("setBGMVolume 80"));
    }

    // A speaker sent off the stage while the window is open: the music stops, its controls are disabled and a note
    // says why; back on the stage they work again. The console passes the room's news of the local user on: the
    // stage state from the online list, the speaker role from the hub.
    void musicFollowsTheStage()
    {
        PZSingleton *session = PZSingleton::getInstance(); // the console takes its live and session from here
        session->setSelfIsHost(false);
        session->setIsSpeaker(true);
        UserModel user;
        user.user_id = QStringLiteral("10002");
        session->setUsermodel(user);
        FakeCloudAvClient client;
        FakeLegacyAvStack legacy;
        auto *owner = new QWidget;
        owner->setAttribute(Qt::WA_DeleteOnClose);
        auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), &legacy, owner);
        console->setCloudClient(&client);
        console->socketJoinRoomSuccess();
        VLMOnlineUserModel own;
        own.uasid = user.user_id;
        console->onlineUsers()->addUserWithModel(own);
        console->onlineUsers()->updateStatusUserID(own.uasid, VLMOnlineUserModel::OnStage);
        console->showVideoSetingWindow();
        QPointer<VLMVideoSetingWindowController> window = console->videoSetingWindowC();
        QVERIFY(window && window->cloudSetVC());
        CloudSetingViewController *screen = window->cloudSetVC();
        QTabWidget *tabs = screen->tabView();
        tabs->setCurrentIndex(tabs->indexOf(tabs->findChild<QWidget *>(QStringLiteral("BGM"))));
        QVERIFY(QTest::qWaitForWindowExposed(window, TestSupport::timeoutMs()));
        screen->addFiles({"/m/a.mp3"});
        QVERIFY(screen->playList().isBGMPlaying());
        QVERIFY(!screen->musicNote()->isVisible());

        // Sent off the stage.
        client.calls.clear();
        console->onlineUsers()->updateStatusUserID(own.uasid, VLMOnlineUserModel::Idle);
        QVERIFY(!screen->playList().isBGMPlaying());
        QCOMPARE(client.calls, QStringList{QStringLiteral("stopBGM")});
        QVERIFY(screen->musicNote()->isVisible());
        QVERIFY(screen->musicNote()->text().contains(QStringLiteral("不在台上")));
        QCOMPARE(screen->playOrStopBtn()->text(), QStringLiteral("开始播放"));
        QVERIFY(!screen->playOrStopBtn()->isEnabled());
        QVERIFY(!screen->tableView()->isEnabled());
        QVERIFY(!screen->voiceSlider()->isEnabled());
        screen->stopBGMBtnClick(); // nothing plays and no chooser opens
        QVERIFY(!screen->openPanel());
        QCOMPARE(client.calls, QStringList{QStringLiteral("stopBGM")});

        // Back on the stage.
        console->onlineUsers()->updateStatusUserID(own.uasid, VLMOnlineUserModel::OnStage);
        QVERIFY(!screen->musicNote()->isVisible());
        QVERIFY(screen->playOrStopBtn()->isEnabled() && screen->tableView()->isEnabled());
        screen->stopBGMBtnClick();
        QCOMPARE(client.calls.last(), QStringLiteral("playBGM /m/a.mp3"));

        // The speaker role taken while on the stage: no music either.
        session->setIsSpeaker(false);
        emit console->hub().UserStatusChange(own);
        QVERIFY(!screen->playList().isBGMPlaying());
        QVERIFY(screen->musicNote()->isVisible());
        console->closeLive();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the window and the older path ---------------------------------------------------------------------------

    void windowChoosesScreen()
    {
        FakeCloudAvClient client;
        VLMVideoSetingWindowController cloud(&client, m_live, m_session);
        QVERIFY(cloud.cloudSetVC());
        QVERIFY(!cloud.videoSetingVC());
        QVERIFY(!cloud.findChild<VLMVideoSetingViewController *>());

        openLive(false);
        client.calls.clear();
        VLMVideoSetingWindowController legacy(&client, m_live, m_session);
        QVERIFY(!legacy.cloudSetVC());
        VLMVideoSetingViewController *screen = legacy.videoSetingVC();
        QVERIFY(screen);
        QCOMPARE(screen->videoPopUpButton()->itemText(0), QStringLiteral("默认摄像头"));
        QCOMPARE(screen->micPopUpButton()->itemText(0), QStringLiteral("默认麦克风"));
        LevelRecorder recorder;
        legacy.setDelegate(&recorder);
        screen->beautifulSlider()->setValue(2);
        screen->whiteSlider()->setValue(8);
        screen->videoPopClick(0);
        screen->micPopClick(0);
        QCOMPARE(recorder.calls, (QStringList{"beauty 2", "white 8"}));
        QVERIFY(client.calls.isEmpty());
    }

    // The console makes one window, shows it again after a close, passes the older path's levels through the wall
    // to the stack's filter, and drops the window when the live closes.
    void consoleRoad()
    {
        openGlobalLive(false);
        FakeLegacyAvStack legacy;
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), &legacy, window);
        console->socketJoinRoomSuccess();
        console->showVideoSetingWindow();
        QPointer<VLMVideoSetingWindowController> settings = console->videoSetingWindowC();
        QVERIFY(settings && settings->isVisible());
        settings->close();
        console->showVideoSetingWindow();
        QCOMPARE(console->videoSetingWindowC(), settings.data());
        QVERIFY(settings->isVisible());

        legacy.calls.clear();
        settings->videoSetingVC()->beautifulSlider()->setValue(4);
        settings->videoSetingVC()->whiteSlider()->setValue(1);
        QCOMPARE(legacy.calls, (QStringList{"setBeautyLevel 4", "setWhitenessLevel 1"}));

        console->closeLive();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!settings);
    }

private:
    QString configValue(const char *key) { return m_session.videoConfig().value(QLatin1String(key)).toString(); }
    // The live the screens are handed, as the console hands its own.
    void openLive(bool cloud)
    {
        LiveDetailModel detail;
        detail.video._id = QStringLiteral("501");
        detail.video.room_id = QStringLiteral("880501");
        detail.setupview.is_trtc = cloud ? QStringLiteral("1") : QStringLiteral("0");
        m_live.setLiveInfo(detail, std::nullopt);
        m_live.setSelfIsHost(true);
        m_live.setIsCompere(false);
        m_live.setIsSpeaker(false);
    }

    TestSupport::RecordingAlerts m_alerts;
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstConsoleSettings)
#include "tst_console_settings.moc"
