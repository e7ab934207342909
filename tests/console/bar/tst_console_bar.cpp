// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The bottom bar: its buttons for every role and stage state, the live's switches, the layout choice, the cloud
// buttons' pause, and on the legacy path the device buttons, screen sharing and the end of the stage time over a
// fake older stack, where a failure leaves the bar as it was and says so.
#include "console/bar/LiveBottomToolsViewController.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include "core/session/PZSingleton.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using TestSupport::FakeLegacyAvStack;

namespace {

const QString kOwn = QStringLiteral("10003");

struct Presses : LiveBottomToolsViewControllerDelegate {
    QStringList calls;
    void clickGiftBtn() override { calls << QStringLiteral("gift"); }
    void clickUpdataLayoutBtnWithStatus(TileLayout status) override
    {
        calls << QStringLiteral("layout %1").arg(int(status));
    }
    void clickSurveyBtn() override { calls << QStringLiteral("survey"); }
    void clickSharedBtn(const LiveDetailModel &live) override { calls << QStringLiteral("share ") + live.video._id; }
    void clickDaShangBtn(const QString &liveID) override { calls << QStringLiteral("tip ") + liveID; }
};

LiveDetailModel live(bool cloud)
{
    LiveDetailModel detail;
    detail.video._id = QStringLiteral("502");
    detail.video.room_id = QStringLiteral("880502");
    detail.setupview.is_trtc = cloud ? QStringLiteral("1") : QStringLiteral("0");
    detail.setupview.is_desktop_share = QStringLiteral("1");
    LecturerModel host;
    host._id = QStringLiteral("10002");
    detail.zhubo.append(host);
    return detail;
}

// A stage state change as the console hands it on from the room.
void postStatus(LiveBottomToolsViewController &bar, const QString &uasid, int state)
{
    VLMOnlineUserModel member;
    member.uasid = uasid;
    member.interactStatus = state;
    bar.userStatusChnange(member);
}

QString flags(const LiveBottomToolsViewController &bar)
{
    const auto on = [](const QPushButton *b) { return b->isEnabled() ? 1 : 0; };
    return QStringLiteral("mic%1 cam%2 share%3 hand%4 end%5")
        .arg(on(bar.btn_mic()))
        .arg(on(bar.btn_camera()))
        .arg(on(bar.btn_desktopShared()))
        .arg(on(bar.btn_upHand()))
        .arg(bar.cancelHoldMic()->isHidden() ? 0 : 1);
}

QList<QPushButton *> allButtons(const LiveBottomToolsViewController &bar)
{
    QList<QPushButton *> buttons{bar.btn_shared(),      bar.btn_daShang(),       bar.btn_upHand(),
                                 bar.btn_mic(),         bar.btn_camera(),        bar.btn_survey(),
                                 bar.updataLayoutBtn(), bar.btn_desktopShared(), bar.cancelHoldMic()};
    if (bar.btn_gift())
        buttons << bar.btn_gift();
    return buttons;
}

} // namespace

class TstConsoleBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        // The bar shows its alerts through the application's presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void init() { m_alerts.texts.clear(); }

    void stageGates_data();
    void stageGates();
    void switchGates_data();
    void switchGates();
    void layoutChoice();
    void cloudMicrophonePausesBetweenPresses();
    void legacyDeviceFailureKeepsTheImage();
    void legacyShareFailuresPutTheStateBack();
    void legacyShareIsBlockedOnlyByAnotherMember();
    void legacyEndInteractionWaitsForTheWall();
    void rowFits_data();
    void rowFits();
    void dimmedButtonsSayWhy();

private:
    // The user and the live the bars are handed, as the console hands its own.
    void setSession(const LiveDetailModel &detail, bool host, bool speaker)
    {
        UserModel user;
        user.user_id = kOwn;
        m_session.setUsermodel(user);
        m_live.setLiveInfo(detail, kOwn);
        m_live.setSelfIsHost(host);
        m_live.setIsSpeaker(speaker);
    }

    TestSupport::RecordingAlerts m_alerts;
    UserSession m_session;
    LiveContext m_live;
};

// Roles and the local user's stage state against the buttons; a state of 0 is the bar as built.
void TstConsoleBar::stageGates_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("speaker");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("hand");
    QTest::newRow("host as built") << true << false << kOwn << 0 << "mic1 cam0 share1 hand0 end0"
                                   << "liveBottom_3";
    QTest::newRow("guest as built") << false << false << kOwn << 0 << "mic0 cam0 share0 hand1 end0"
                                    << "liveBottom_3";
    QTest::newRow("guest idle") << false << false << kOwn << 1 << "mic0 cam0 share0 hand1 end0"
                                << "liveBottom_3";
    QTest::newRow("guest hand raised") << false << false << kOwn << 2 << "mic0 cam0 share0 hand1 end0"
                                       << "liveBottom_3_d";
    QTest::newRow("guest on stage") << false << false << kOwn << 3 << "mic1 cam1 share0 hand0 end1"
                                    << "liveBottom_3";
    QTest::newRow("speaker on stage") << false << true << kOwn << 3 << "mic1 cam1 share1 hand0 end1"
                                      << "liveBottom_3";
    QTest::newRow("host on stage") << true << false << kOwn << 3 << "mic1 cam0 share0 hand0 end0"
                                   << "liveBottom_3";
    QTest::newRow("guest invited") << false << false << kOwn << 4 << "mic0 cam0 share0 hand0 end0"
                                   << "liveBottom_3";
    QTest::newRow("own id written otherwise") << false << false << "0010003" << 3 << "mic1 cam1 share0 hand0 end1"
                                              << "liveBottom_3";
    QTest::newRow("another member") << false << false << "10009" << 3 << "mic0 cam0 share0 hand1 end0"
                                    << "liveBottom_3";
}

void TstConsoleBar::stageGates()
{
    QFETCH(bool, host);
    QFETCH(bool, speaker);
    QFETCH(QString, member);
    QFETCH(int, state);
    setSession(live(true), host, speaker);
    LiveBottomToolsViewController bar(m_live, m_session);
    bar.setLiveInfo(live(true));
    bar.viewDidLoad();
    if (state != 0)
        postStatus(bar, member, state);
    QTEST(flags(bar), "expected");
    QTEST(LiveBottomToolsViewController::imageOf(bar.btn_upHand()), "hand");
}

// The live's switches: which presses are refused with which text, and which buttons exist.
void TstConsoleBar::switchGates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("share refused") << "is_allow_app"
                                   << "0" << false << "share"
                                   << "alert 此直播不允许分享";
    QTest::newRow("share missing") << "is_allow_app"
                                   << "" << false << "share"
                                   << "share 502";
    QTest::newRow("tip refused") << "is_show_reward"
                                 << "0" << false << "tip"
                                 << "alert 此直播不允许打赏";
    QTest::newRow("tip missing") << "is_show_reward"
                                 << "" << false << "tip"
                                 << "tip 502";
    QTest::newRow("screen missing") << "is_desktop_share"
                                    << "" << true << "screen"
                                    << "alert 此直播不允许共享屏幕";
    QTest::newRow("screen 0") << "is_desktop_share"
                              << "0" << true << "screen"
                              << "alert 此直播不允许共享屏幕";
    QTest::newRow("gift shown") << "is_show_gift"
                                << "1" << false << "gift"
                                << "gift";
    QTest::newRow("gift not for host") << "is_show_gift"
                                       << "1" << true << "gift"
                                       << "none";
    QTest::newRow("gift off") << "is_show_gift"
                              << "0" << false << "gift"
                              << "none";
    QTest::newRow("survey shown") << "has_survey"
                                  << "1" << false << "survey"
                                  << "survey";
    QTest::newRow("survey hidden") << "has_survey"
                                   << "" << false << "survey"
                                   << "hidden";
}

void TstConsoleBar::switchGates()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, host);
    QFETCH(QString, press);
    LiveDetailModel detail = live(true);
    if (key == QLatin1String("is_allow_app"))
        detail.setupview.is_allow_app = value;
    else if (key == QLatin1String("is_show_reward"))
        detail.setupview.is_show_reward = value;
    else if (key == QLatin1String("is_desktop_share"))
        detail.setupview.is_desktop_share = value;
    else if (key == QLatin1String("is_show_gift"))
        detail.video.is_show_gift = value;
    else
        detail.video.has_survey = value;
    setSession(detail, host, false);
    QWidget window;
    auto *bar = new LiveBottomToolsViewController(m_live, m_session, &window);
    Presses presses;
    bar->setDelegate(&presses);
    bar->setLiveInfo(detail);
    bar->viewDidLoad();
    QPushButton *button = press == QLatin1String("share")    ? bar->btn_shared()
                          : press == QLatin1String("tip")    ? bar->btn_daShang()
                          : press == QLatin1String("screen") ? bar->btn_desktopShared()
                          : press == QLatin1String("gift")   ? bar->btn_gift()
                                                             : bar->btn_survey();
    QString outcome;
    if (!button) {
        outcome = QStringLiteral("none");
    } else if (button->isHidden() && press == QLatin1String("survey")) {
        outcome = QStringLiteral("hidden");
    } else {
        button->click();
        outcome = m_alerts.texts.isEmpty() ? presses.calls.value(0, QStringLiteral("nothing"))
                                           : QStringLiteral("alert ") + m_alerts.last();
    }
    QTEST(outcome, "outcome");
}

// A live without a layout mode shows no layout image; the first press chooses the speaker layout.
void TstConsoleBar::layoutChoice()
{
    setSession(live(true), true, false);
    LiveBottomToolsViewController bar(m_live, m_session);
    Presses presses;
    bar.setDelegate(&presses);
    bar.setLiveInfo(live(true));
    bar.viewDidLoad();
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.updataLayoutBtn()), QString());
    bar.updataLayoutBtn()->click();
    QVERIFY(bar.layoutStatus() == TileLayout::Speaker);
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.updataLayoutBtn()), QStringLiteral("均分"));
    bar.updataLayoutBtn()->click();
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.updataLayoutBtn()), QStringLiteral("讲者"));
    QCOMPARE(presses.calls, (QStringList{"layout 1", "layout 2"}));

    LiveDetailModel average = live(true);
    average.setupview.layout_mode = QStringLiteral("2");
    LiveBottomToolsViewController second(m_live, m_session);
    second.setLiveInfo(average);
    second.viewDidLoad();
    QCOMPARE(LiveBottomToolsViewController::imageOf(second.updataLayoutBtn()), QStringLiteral("讲者"));
}

void TstConsoleBar::cloudMicrophonePausesBetweenPresses()
{
    setSession(live(true), true, false);
    LiveBottomToolsViewController bar(m_live, m_session);
    bar.setLiveInfo(live(true));
    bar.viewDidLoad();
    bar.btn_mic()->click();
    QVERIFY(bar.isMicClose());
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.btn_mic()), QStringLiteral("liveBottom_4_d"));
    QVERIFY(!bar.btn_mic()->isEnabled());
    bar.btn_mic()->click(); // a disabled button takes no press
    QVERIFY(bar.isMicClose());
    WAIT_VERIFY(bar.btn_mic()->isEnabled());
    bar.btn_mic()->click();
    QVERIFY(!bar.isMicClose());
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.btn_mic()), QStringLiteral("liveBottom_4"));
}

void TstConsoleBar::legacyDeviceFailureKeepsTheImage()
{
    setSession(live(false), true, false);
    FakeLegacyAvStack stack;
    stack.micOn = true;
    LiveBottomToolsViewController bar(m_live, m_session);
    bar.setLegacyStack(&stack);
    bar.setLiveInfo(live(false));
    bar.viewDidLoad();
    bar.btn_mic()->click();
    QCOMPARE(stack.calls.last(), QStringLiteral("enableMic 0"));
    QVERIFY(!bar.btn_mic()->isEnabled());
    stack.complete(8013);
    QVERIFY(bar.btn_mic()->isEnabled());
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.btn_mic()), QStringLiteral("liveBottom_4"));
    bar.btn_mic()->click();
    stack.complete();
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar.btn_mic()), QStringLiteral("liveBottom_4_d"));
    QVERIFY(!stack.micOn);
}

// A failed start shows "not sharing" again; a failed stop shows "sharing" and the stop item again.
void TstConsoleBar::legacyShareFailuresPutTheStateBack()
{
    setSession(live(false), true, false);
    FakeLegacyAvStack stack;
    QMenu *statusMenu = nullptr;
    QWidget window;
    auto *bar = new LiveBottomToolsViewController(m_live, m_session, &window);
    bar->setStatusItemMenu([&statusMenu](QMenu *menu) { statusMenu = menu; });
    bar->setLegacyStack(&stack);
    bar->setLiveInfo(live(false));
    bar->viewDidLoad();

    bar->btn_desktopShared()->click();
    QCOMPARE(stack.calls.last(), QStringLiteral("enableScreenShare 1"));
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar->btn_desktopShared()), QStringLiteral("liveBottom_6_d"));
    stack.complete(8013);
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar->btn_desktopShared()), QStringLiteral("liveBottom_6"));
    QVERIFY(m_alerts.last().contains(QStringLiteral("code=8013")));
    QVERIFY(!statusMenu);

    bar->btn_desktopShared()->click();
    stack.complete();
    QVERIFY(stack.sharing);
    QVERIFY(statusMenu);
    QCOMPARE(statusMenu->actions().value(0)->text(), QStringLiteral("停止屏幕共享"));

    statusMenu->actions().value(0)->trigger();
    QCOMPARE(stack.calls.last(), QStringLiteral("enableScreenShare 0"));
    QVERIFY(!statusMenu);
    stack.complete(8012);
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar->btn_desktopShared()), QStringLiteral("liveBottom_6_d"));
    QVERIFY(statusMenu);
    QVERIFY(m_alerts.last().contains(QStringLiteral("code=8012")));

    bar->stopDesktop();
    stack.complete();
    QVERIFY(!stack.sharing);
    QVERIFY(!statusMenu);
    QCOMPARE(LiveBottomToolsViewController::imageOf(bar->btn_desktopShared()), QStringLiteral("liveBottom_6"));
}

void TstConsoleBar::legacyShareIsBlockedOnlyByAnotherMember()
{
    setSession(live(false), true, false);
    FakeLegacyAvStack stack;
    QWidget window;
    auto *wall = new VLMLiveDisplayViewController(nullptr, m_live, m_session, &window);
    wall->setLegacyStack(&stack);
    wall->viewDidLoad();
    auto *bar = new LiveBottomToolsViewController(m_live, m_session, &window);
    bar->setLegacyStack(&stack);
    bar->setDisplayVC(wall);
    bar->setLiveInfo(live(false));
    bar->viewDidLoad();

    wall->upVideoFromIDs({av::LegacyEndpoint{kOwn}}, int(av::LegacySrcType::Screen));
    bar->btn_desktopShared()->click();
    QVERIFY(stack.calls.contains(QStringLiteral("enableScreenShare 1")));
    stack.complete(8013);
    m_alerts.texts.clear();

    wall->upVideoFromIDs({av::LegacyEndpoint{QStringLiteral("10009")}}, int(av::LegacySrcType::Media));
    stack.calls.clear();
    bar->btn_desktopShared()->click();
    QCOMPARE(m_alerts.last(), QStringLiteral("当前有用户正在共享桌面或视频，需要等对方关闭共享您才能进行该操作"));
    QVERIFY(!stack.calls.contains(QStringLiteral("enableScreenShare 1")));
}

// "结束互动" on the legacy path: the bar shows the member off stage only once the off-stage chain succeeded.
void TstConsoleBar::legacyEndInteractionWaitsForTheWall()
{
    setSession(live(false), false, false);
    FakeLegacyAvStack stack;
    QWidget window;
    auto *wall = new VLMLiveDisplayViewController(nullptr, m_live, m_session, &window);
    wall->setLegacyStack(&stack);
    wall->viewDidLoad();
    stack.complete(); // joined as guest
    auto *bar = new LiveBottomToolsViewController(m_live, m_session, &window);
    bar->setLegacyStack(&stack);
    bar->setDisplayVC(wall);
    bar->setLiveInfo(live(false));
    bar->viewDidLoad();
    connect(wall, &VLMLiveDisplayViewController::stageLeft, bar, &LiveBottomToolsViewController::downLoadVideo);
    QSignalSpy ended(bar, &LiveBottomToolsViewController::stageEnded);
    postStatus(*bar, kOwn, VLMOnlineUserModel::OnStage);
    QCOMPARE(flags(*bar), QStringLiteral("mic1 cam1 share0 hand0 end1"));

    bar->endInteraction();
    QCOMPARE(stack.calls.last(), QStringLiteral("changeRole Guest"));
    stack.complete(8014);
    QCOMPARE(m_alerts.texts.value(0), QStringLiteral("下麦:切换角色失败,M=fake,code=8014,Msg=changeRole Guest"));
    QCOMPARE(flags(*bar), QStringLiteral("mic1 cam1 share0 hand0 end1"));
    QCOMPARE(ended.count(), 0);

    bar->endInteraction();
    stack.complete(); // role
    stack.complete(); // camera
    QCOMPARE(stack.calls.last(), QStringLiteral("enableMic 0"));
    stack.complete(); // microphone
    QCOMPARE(ended.count(), 1);
    QCOMPARE(flags(*bar), QStringLiteral("mic0 cam0 share0 hand1 end0"));
    QVERIFY(!bar->isMicClose() && !bar->isCameraClose());
}

// The console's sizes (its default is two thirds of the screen, its smallest half of it) against the roles: the bar
// is the console's width less the side menu and the chat column (315). Every visible button lies inside the bar and
// on no other, a click at its centre reaches it, and the microphone, camera, survey and "结束互动" are always there
// when the role calls for them.
void TstConsoleBar::rowFits_data()
{
    QTest::addColumn<int>("console");
    QTest::addColumn<QString>("role");
    const QList<QPair<const char *, int>> sizes{{"least", 315 + LiveBottomToolsViewController::kLeastWidth},
                                                {"640x360", 640},
                                                {"853x480", 853},
                                                {"1280x720", 1280},
                                                {"1366x768 at 2/3", 910},
                                                {"1920x1080", 1920}};
    for (const auto &[name, width] : sizes)
        for (const char *role : {"host", "compere", "guest on stage", "viewer", "legacy guest on stage"})
            QTest::addRow("%s %s", name, role) << width << QString::fromLatin1(role);
}

void TstConsoleBar::rowFits()
{
    QFETCH(int, console);
    QFETCH(QString, role);
    const bool host = role == QLatin1String("host");
    const bool onStage = role != QLatin1String("viewer");
    LiveDetailModel detail = live(!role.startsWith(QLatin1String("legacy")));
    detail.video.is_show_gift = QStringLiteral("1");
    detail.video.has_survey = QStringLiteral("1");
    detail.setupview.layout_mode = QStringLiteral("1");
    setSession(detail, host, host);
    m_live.setIsCompere(role == QLatin1String("compere"));
    Presses presses;
    LiveBottomToolsViewController bar(m_live, m_session);
    bar.setDelegate(&presses);
    bar.setLiveInfo(detail);
    bar.viewDidLoad();
    postStatus(bar, kOwn, onStage ? 3 : 1);
    bar.resize(console - 315, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    m_live.setIsCompere(false);

    QList<QPushButton *> shown;
    for (QPushButton *b : allButtons(bar))
        if (b->isVisible())
            shown << b;
    QList<QPushButton *> kept{bar.btn_mic(), bar.btn_camera(), bar.btn_survey()};
    if (onStage && !host)
        kept << bar.cancelHoldMic();
    for (QPushButton *b : kept)
        QVERIFY2(shown.contains(b), qPrintable(b->objectName()));
    for (QPushButton *b : shown) {
        QVERIFY2(bar.rect().contains(b->geometry()), qPrintable(b->objectName()));
        for (QPushButton *other : shown)
            QVERIFY2(b == other || !b->geometry().intersects(other->geometry()),
                     qPrintable(b->objectName() + QStringLiteral(" on ") + other->objectName()));
        QCOMPARE(bar.childAt(b->geometry().center()), b);
    }
    // "结束互动" keeps its whole title however narrow it gets.
    const QPushButton *end = bar.cancelHoldMic();
    QVERIFY(end->width() >= end->fontMetrics().horizontalAdvance(end->text()) + 8);
    // A real click at the centre of each usable button presses that button ("结束互动" last: it opens a sheet).
    std::stable_partition(shown.begin(), shown.end(), [&bar](QPushButton *b) { return b != bar.cancelHoldMic(); });
    for (QPushButton *b : shown) {
        if (!b->isEnabled())
            continue;
        QSignalSpy pressed(b, &QPushButton::clicked);
        QTest::mouseClick(bar.windowHandle(), Qt::LeftButton, {}, b->geometry().center());
        QVERIFY2(pressed.size() == 1, qPrintable(b->objectName()));
    }
    // At the default size on a 1920x1080 screen nothing needs to give way.
    if (console >= 1280)
        QCOMPARE(shown.size(), host ? 8 : onStage ? 10 : 9);
}

// A dimmed button's tooltip says why it cannot be pressed; usable again, it says what a press does.
void TstConsoleBar::dimmedButtonsSayWhy()
{
    setSession(live(true), true, true);
    LiveBottomToolsViewController hostBar(m_live, m_session);
    hostBar.setLiveInfo(live(true));
    hostBar.viewDidLoad();
    postStatus(hostBar, kOwn, 3);
    QVERIFY(!hostBar.btn_camera()->isEnabled());
    QCOMPARE(hostBar.btn_camera()->toolTip(), QStringLiteral("主播的摄像头在直播中保持开启"));
    QCOMPARE(hostBar.btn_upHand()->toolTip(), QStringLiteral("您已在台上互动"));
    QCOMPARE(hostBar.btn_mic()->toolTip(), QStringLiteral("关闭麦克风"));
    hostBar.btn_mic()->click();
    QCOMPARE(hostBar.btn_mic()->toolTip(), QStringLiteral("正在切换，请稍候"));
    WAIT_VERIFY(hostBar.btn_mic()->isEnabled());
    QCOMPARE(hostBar.btn_mic()->toolTip(), QStringLiteral("打开麦克风"));
    hostBar.setLayoutUsable(false);
    QCOMPARE(hostBar.updataLayoutBtn()->toolTip(), QStringLiteral("正在展示课件，不能切换布局"));

    setSession(live(true), false, false);
    LiveBottomToolsViewController guest(m_live, m_session);
    guest.setLiveInfo(live(true));
    guest.viewDidLoad();
    for (QPushButton *b : {guest.btn_mic(), guest.btn_camera(), guest.btn_desktopShared()})
        QCOMPARE(b->toolTip(), QStringLiteral("上台互动后才能使用"));
    postStatus(guest, kOwn, 3);
    QCOMPARE(guest.btn_camera()->toolTip(), QStringLiteral("关闭摄像头"));
    QCOMPARE(guest.btn_desktopShared()->toolTip(), QStringLiteral("只有讲者可以共享屏幕"));
    guest.downLoadVideo();
    QCOMPARE(guest.btn_mic()->toolTip(), QStringLiteral("上台互动后才能使用"));
    QCOMPARE(guest.btn_upHand()->toolTip(), QStringLiteral("举手申请互动"));
}

QTEST_MAIN(TstConsoleBar)
#include "tst_console_bar.moc"
