// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// What the console does with its bar, side menu and panels: the bar made once and placed below the wall, its layout
// button following the room layout, the menu items' panels, the gift and tip panels, the watermark picture, the
// statistics in the quality view and the host's mute reaching the bar, the slide show and the status-bar item's menu.
#include "console/VLMMainViewController.h"

#include "core/session/PZSingleton.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// The live as the console takes it over when it opens: the console still takes the live so far and its session
// from the global.
void openLive(bool host)
{
    PZSingleton *session = PZSingleton::getInstance();
    UserModel user;
    user.user_id = QStringLiteral("10001");
    session->setUsermodel(user);
    LiveDetailModel detail;
    detail.video._id = QStringLiteral("501");
    detail.video.room_id = QStringLiteral("880501");
    detail.video.is_use_watermark = QStringLiteral("1");
    detail.video.watermark_url = QStringLiteral("marks/501.png");
    detail.setupview.is_trtc = QStringLiteral("1");
    detail.setupview.is_show_online_list = QStringLiteral("1");
    session->setLiveInfo(detail);
    session->setSelfIsHost(host);
    session->setAvSig(QStringLiteral("sig"));
    session->setPrivMapEncrypt(QStringLiteral("map"));
}

struct Made {
    int slideLists = 0;
    int giftViews = 0;
    const LiveContext *giftLive = nullptr;
    int tipPanels = 0;
    QStringList tipLives;
    QStringList sharedLives;
    VLMConsolePanels panels()
    {
        VLMConsolePanels p;
        p.makeSlideList = [this](QWidget *console, VLMSocketManage &, LiveContext &) {
            ++slideLists;
            return new QWidget(console);
        };
        p.makeGiftView = [this](QWidget *console, VLMSocketManage &, const LiveContext &live) {
            ++giftViews;
            giftLive = &live;
            return new QWidget(console);
        };
        p.makeTipPanel = [this](QWidget *console) {
            ++tipPanels;
            return new QWidget(console);
        };
        p.showTipPanel = [this](QWidget *, const QString &liveID) { tipLives << liveID; };
        p.showShareSheet = [this](QWidget *, const LiveDetailModel &live) { sharedLives << live.video._id; };
        return p;
    }
};

// A slide show pane that is only a widget.
class FakeSlideShow : public QWidget, public ConsoleSlideShow {
public:
    using QWidget::QWidget;
    QWidget *slideShowView() override { return this; }
    void setCurrentSpeakID(const QString &) override { }
    void stop() override { }
};

// Runs the older stack's waiting completion of the call.
void complete(TestSupport::FakeLegacyAvStack &stack, const QString &call)
{
    for (qsizetype i = 0; i < stack.pending.size(); ++i) {
        if (stack.pending.at(i).call == call) {
            const auto pending = stack.pending.takeAt(i);
            if (pending.ok)
                pending.ok();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no pending call: ") + call));
}

} // namespace

class TstConsolePanels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }

    void barMadeOnceBelowTheWall()
    {
        openLive(true);
        TestSupport::FakeCloudAvClient client;
        VLMMainViewController console(PZSingleton::getInstance()->session(), nullptr);
        console.setCloudClient(&client);
        console.resize(1200, 800);
        console.socketJoinRoomSuccess();
        QPointer<LiveBottomToolsViewController> bar = console.liveBottomToolsVC();
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(315, 760, 885, 40));
        console.socketJoinRoomSuccess();
        QCOMPARE(console.findChildren<LiveBottomToolsViewController *>().size(), 1);
        // Until the watermark's picture comes (the stand-in has none) nothing shows over the wall: no grey bar.
        const QImage watermark = console.waterImageView()->pixmap().toImage();
        QVERIFY(!watermark.isNull());
        for (int y = 0; y < watermark.height(); ++y)
            for (int x = 0; x < watermark.width(); ++x)
                QCOMPARE(qAlpha(watermark.pixel(x, y)), 0);

        console.layoutDidChange(RoomLayout::Slides);
        QVERIFY(!bar->updataLayoutBtn()->isEnabled());
        console.layoutDidChange(RoomLayout::Wall);
        QVERIFY(bar->updataLayoutBtn()->isEnabled());

        // The wall's statistics reach the quality icon and its popover; the host's mute reaches the bar.
        av::Statistics stats;
        stats.rtt = 80;
        stats.receivedBytes = 1572864;
        client.delegate()->onStatistics(stats);
        QCOMPARE(console.menuVC(), nullptr); // no menu yet: nothing to show it in
        console.initMenuViewController();
        client.delegate()->onStatistics(stats);
        QCOMPARE(console.menuVC()->quality()->imageName(), QStringLiteral("quality_red"));
        QVERIFY(console.menuVC()->qualityVC()->texts().contains(QStringLiteral("接收字节数：1.50")));
        console.closeMicrophone();
        QCOMPARE(LiveBottomToolsViewController::imageOf(bar->btn_mic()), QStringLiteral("liveBottom_4_d"));
        QCOMPARE(m_alerts.last(), QStringLiteral("主持人已禁用您的麦克风"));
    }

    // The menu's items switch the list column; settings open 0.3 s later; each panel is made once.
    void menuItemsAndPanels()
    {
        openLive(true);
        Made made;
        VLMMainViewController console(PZSingleton::getInstance()->session(), nullptr);
        console.setPanels(made.panels());
        console.resize(1200, 800);
        console.initMenuViewController();
        QPointer<QWidget> online = console.onlineVC();
        QVERIFY(online && online->isVisibleTo(&console));
        QCOMPARE(online->geometry(), QRect(65, 0, 250, 550));

        console.menuVC()->selectRow(1); // "ppt"
        QCOMPARE(made.slideLists, 1);
        QVERIFY(console.slideListVC()->isVisibleTo(&console));
        QVERIFY(!online->isVisibleTo(&console));
        console.menuVC()->selectRow(0);
        console.menuVC()->selectRow(1);
        QCOMPARE(made.slideLists, 1);

        console.menuVC()->selectRow(2); // "seting"
        QVERIFY(!console.videoSetingWindowC());
        WAIT_VERIFY(console.videoSetingWindowC());

        console.clickGiftBtn();
        QVERIFY(console.giftView()->isVisibleTo(&console));
        console.clickGiftBtn();
        QVERIFY(!console.giftView()->isVisibleTo(&console));
        QCOMPARE(made.giftViews, 1);
        QVERIFY(made.giftLive == &console.liveContext());

        console.clickDaShangBtn(QStringLiteral("501"));
        QCOMPARE(console.dsvc()->geometry(), console.rect());
        console.dsvc()->setParent(nullptr); // the panel's close takes it off the console
        console.clickDaShangBtn(QStringLiteral("501"));
        QCOMPARE(console.dsvc()->parentWidget(), &console);
        QVERIFY(console.dsvc()->isVisibleTo(&console));
        QCOMPARE(made.tipPanels, 1);
        QCOMPARE(made.tipLives, (QStringList{"501", "501"}));

        console.clickSharedBtn(*console.liveContext().liveInfo());
        QCOMPARE(made.sharedLives, QStringList{"501"});
    }

    // The slide show comes from the panels' maker while the room shows slides; the bar's screen-share menu goes
    // on the status-bar item through the panels, also when they are given after the bar was made.
    void slideShowAndStatusItemThroughThePanels()
    {
        openLive(true);
        LiveDetailModel detail = *PZSingleton::getInstance()->liveInfo();
        detail.setupview.is_trtc = QStringLiteral("0");
        detail.setupview.is_desktop_share = QStringLiteral("1");
        PZSingleton::getInstance()->setLiveInfo(detail);
        TestSupport::FakeLegacyAvStack stack;
        VLMMainViewController console(PZSingleton::getInstance()->session(), &stack);
        console.resize(1200, 800);
        console.socketJoinRoomSuccess();
        QList<QPointer<QWidget>> shows;
        QList<QMenu *> menus;
        VLMConsolePanels panels;
        panels.makeSlideShow = [&shows](QWidget *parent, VLMSocketManage &, LiveContext &) -> ConsoleSlideShow * {
            auto *pane = new FakeSlideShow(parent);
            shows << pane;
            return pane;
        };
        panels.setStatusItemMenu = [&menus](QMenu *menu) { menus << menu; };
        console.setPanels(panels);

        console.layoutDidChange(RoomLayout::Slides);
        console.layoutDidChange(RoomLayout::Slides);
        QCOMPARE(shows.size(), 1);
        QVERIFY(console.slideShowVC());
        QCOMPARE(console.slideShowVC()->slideShowView(), shows.first().data());
        console.layoutDidChange(RoomLayout::Wall);
        QVERIFY(!shows.first());
        QVERIFY(!console.slideShowVC());

        LiveBottomToolsViewController *bar = console.liveBottomToolsVC();
        bar->btn_desktopShared()->click();
        complete(stack, QStringLiteral("enableScreenShare 1"));
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first(), bar->statusMenu());
        QVERIFY(menus.first());
        bar->stopDesktop();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus.last(), nullptr);
    }

private:
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstConsolePanels)
#include "tst_console_panels.moc"
