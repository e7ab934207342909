// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The live console's start against the stand-in: roles, window sizes, both audio/video paths, each failing step,
// the host's device check and a console that goes away while a reply is on its way; the signature is renewed
// while the console stays in the live.
#include "console/VLMMainWindowController.h"
#include "console/start/ConsoleStartSequence.h"

#include "core/api/NQAPIClient.h"
#include "core/session/PZSingleton.h"
#include "core/ui/WindowPlacement.h"
#include "platform/MediaPermissions.h"
#include "signalling/hub/VLMSocketManage.h"

#include "FakeAvClients.h"
#include "SignedIn.h"
#include "StandinLives.h"
#include "StandinMedia.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include "platform/av/MediaRoomSession.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using Step = ConsoleStartSequence::Step;

namespace {

// The older stack with its account operations answering at once as told; records them (the signature only as
// "sig").
class FakeLegacy : public TestSupport::FakeLegacyAvStack {
public:
    QStringList account;
    int initCode = 0;
    bool logoutFails = false;
    std::optional<std::pair<int, QString>> loginFailure;

    void setChannelMode(int mode, const QString &host) override
    {
        account << QStringLiteral("channelMode:%1:%2").arg(mode).arg(host);
    }
    void initSdk(int appId, std::function<void(int)> done) override
    {
        account << QStringLiteral("init:%1").arg(appId);
        done(initCode);
    }
    void setLogLevel(int level) override { account << QStringLiteral("logLevel:%1").arg(level); }
    void setMessagingLogLevel(int level) override { account << QStringLiteral("messagingLogLevel:%1").arg(level); }
    void login(const QString &userId, const QString &sig, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        account << QStringLiteral("login:%1:%2").arg(userId, sig.isEmpty() ? QString() : QStringLiteral("sig"));
        if (loginFailure)
            fail(QStringLiteral("login"), loginFailure->first, loginFailure->second);
        else
            ok();
    }
    void logout(av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        account << QStringLiteral("logout");
        if (logoutFails)
            fail(QStringLiteral("logout"), 6014, QStringLiteral("not logged in"));
        else
            ok();
    }
};

class RecordingHost : public ConsoleStartHost {
public:
    QStringList events;
    void showProgress(const QString &text) override { events << QStringLiteral("progress:") + text; }
    void dismissProgress() override { events << QStringLiteral("dismiss"); }
    void showAlert(const QString &text) override { events << QStringLiteral("alert:") + text; }
    void setWindowTitle(const QString &title) override { events << QStringLiteral("title:") + title; }
    void initMenuViewController() override { events << QStringLiteral("menu"); }
    void initChatViewController() override { events << QStringLiteral("chat"); }
    void connectRoom() override { events << QStringLiteral("connect"); }
    void becomeHubDelegate() override { events << QStringLiteral("delegate"); }
    void closeLive() override { events << QStringLiteral("close"); }
};

class FakePermissions : public MediaPermissions {
public:
    bool cameraGranted = true;
    bool microphoneGranted = true;
    QStringList asked;
    Status authorizationStatus(Device) override { return Status::NotDetermined; }
    void requestAccess(Device device, std::function<void(bool)> callback) override
    {
        const bool camera = device == Device::Camera;
        asked << (camera ? QStringLiteral("camera") : QStringLiteral("microphone"));
        callback(camera ? cameraGranted : microphoneGranted);
    }
};

LecturerModel person(const QString &id, const QString &uasid = QString())
{
    LecturerModel p;
    p._id = id;
    p.uasid = uasid;
    return p;
}

} // namespace

class TstConsoleStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_demo = m_standin.data();
        NQAPIClient::sharedInstance()->setSession(&m_session);
        // The start asks for the camera and microphone through the application's permission service.
        PZSingleton::getInstance()->setMediaPermissions(&m_permissions);
    }
    void cleanupTestCase() { PZSingleton::getInstance()->setMediaPermissions(nullptr); }
    void init()
    {
        m_standin.data() = m_demo;
        m_standin.http().clearFaults();
        m_standin.http().clearRequests();
        m_permissions = FakePermissions();
        m_session.setIsInitLiveSDK(false);
        m_live = LiveContext();
        logInAs(QStringLiteral("10001"));
    }

    void roles_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("compere");
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("speaker");
        QTest::newRow("first host is speaker too") << "10" << false << true << true;
        QTest::newRow("second host is not host") << "11" << false << false << false;
        QTest::newRow("compere with leading zeros") << "12" << true << false << false;
        QTest::newRow("compere and speaker by account id") << "13" << true << false << true;
        QTest::newRow("nobody") << "99" << false << false << false;
        QTest::newRow("empty id matches no empty record") << "" << false << false << false;
        QTest::newRow("non-numeric id matches nothing") << "abc" << false << false << false;
    }
    void roles()
    {
        QFETCH(QString, userId);
        QFETCH(bool, compere);
        QFETCH(bool, host);
        QFETCH(bool, speaker);
        LiveDetailModel detail;
        detail.zhubo = {person(QStringLiteral("10")), person(QStringLiteral("11"))};
        detail.zhuchiren = {person(QString()), person(QStringLiteral("0012")), person(QStringLiteral("13"))};
        detail.speak = {person(QStringLiteral("500"), QStringLiteral("13")), person(QStringLiteral("abc"))};
        const ConsoleRoles roles = ConsoleRoles::resolve(detail, userId);
        QCOMPARE(roles.compere, compere);
        QCOMPARE(roles.host, host);
        QCOMPARE(roles.speaker, speaker);
    }

    void windowSizes()
    {
        const auto sizes = WindowPlacement::sizesForScreen(QSize(1920, 1080));
        QCOMPARE(sizes.content, QSize(1280, 720));
        QCOMPARE(sizes.maximum, QSize(1920, 1080));
        QCOMPARE(sizes.minimum, QSize(960, 540));
    }

    void emptyIdStartsNothing()
    {
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QString());
        QCOMPARE(start.step(), Step::Idle);
        QVERIFY(m_host.events.isEmpty());
        QVERIFY(m_standin.http().requests().isEmpty());
    }

    // Cloud path (live 501, its host): no older stack; the overlay stays for the video wall; roles, devices,
    // panels and the room connection.
    void cloudPath()
    {
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Connecting);
        QCOMPARE(m_host.events, (QStringList{"progress:加载中", "title:心血管介入新进展", "progress:加载中", "delegate",
                                             "menu", "chat", "connect"}));
        QVERIFY(m_legacy.account.isEmpty());
        QCOMPARE(m_permissions.asked, (QStringList{"camera", "microphone"}));
        const auto sig = m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig"));
        QCOMPARE(sig.size(), 1);
        QCOMPARE(sig.first().param(QStringLiteral("user")), QStringLiteral("10001"));
        QCOMPARE(sig.first().param(QStringLiteral("room_id")), QStringLiteral("880501"));
        QCOMPARE(sig.first().param(QStringLiteral("webrtc")), QStringLiteral("1"));
        QVERIFY(!m_live.avSig().isEmpty());
        QVERIFY(!m_live.privMapEncrypt().isEmpty());
        QVERIFY(m_live.selfIsHost() && m_live.isSpeaker() && !m_live.isCompere());
        QCOMPARE(m_live.liveInfo()->video._id, QStringLiteral("501"));
        QCOMPARE(m_live.currentLiveID(), QStringLiteral("501"));
    }

    // The signature lasts a few seconds here: half-way to its end the next one is fetched for the same user and
    // room, stored and handed on, and so on while the console lives.
    void signatureIsRenewedWhileInTheLive()
    {
        standin::StandinMedia *media = standin::StandinMedia::of(m_standin);
        media->setValidSeconds(4);
        auto restore = qScopeGuard([media] { media->setValidSeconds(standin::StandinMedia::kValidSeconds); });
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        QSignalSpy renewed(&start, &ConsoleStartSequence::signatureRenewed);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Connecting);
        const QString first = m_live.avSig();
        WAIT_VERIFY(renewed.size() >= 2);
        const QString next = renewed.last().first().toString();
        QVERIFY(next != first);
        QVERIFY(av::signatureExpiry(next) > av::signatureExpiry(first));
        QCOMPARE(m_live.avSig(), next);
        const auto requests = m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig"));
        QVERIFY(requests.size() >= 3);
        for (const auto &request : requests) {
            QCOMPARE(request.param(QStringLiteral("user")), QStringLiteral("10001"));
            QCOMPARE(request.param(QStringLiteral("room_id")), QStringLiteral("880501"));
        }
    }

    // Legacy path (live 502, where 10001 is compere): the stack account and initialisation once per run, then
    // log-out and log-in; a second live only logs out and in. The privilege string is only for the cloud path.
    void legacyPathInitialisesOnce()
    {
        {
            ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
            start.start(QStringLiteral("502"));
            WAIT_COMPARE(start.step(), Step::Connecting);
            QCOMPARE(m_legacy.account, (QStringList{"channelMode:1:", "init:1400000001", "logout", "login:10001:sig",
                                                    "logLevel:0", "messagingLogLevel:0"}));
            QCOMPARE(m_host.events, (QStringList{"progress:加载中", "title:糖尿病管理病例讨论", "progress:加载中",
                                                 "dismiss", "delegate", "menu", "chat", "connect"}));
            QVERIFY(m_standin.http()
                        .requestsFor(QStringLiteral("/api/v1/tlssig"))
                        .first()
                        .param(QStringLiteral("webrtc"))
                        .isEmpty());
            QVERIFY(m_live.privMapEncrypt().isEmpty());
            QVERIFY(m_live.isCompere() && !m_live.selfIsHost());
            QVERIFY(m_permissions.asked.isEmpty()); // not the host: no device check
        }
        m_legacy.account.clear();
        m_standin.http().clearRequests();
        m_legacy.logoutFails = true; // a failed log-out does not stop the log-in
        ConsoleStartSequence again(m_host, m_live, m_session, &m_legacy);
        again.start(QStringLiteral("502"));
        WAIT_COMPARE(again.step(), Step::Connecting);
        QCOMPARE(m_legacy.account, (QStringList{"logout", "login:10001:sig"}));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/iliveaccount")).isEmpty());
    }

    // Each failing step stops the start: the overlay goes and the alert names the step with code and message.
    void failingSteps_data()
    {
        QTest::addColumn<QString>("liveId");
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<int>("initCode");
        QTest::addColumn<bool>("loginFails");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QStringList>("legacyCalls");
        QTest::newRow("detail") << "501"
                                << "/api/v1/videodetail" << 0 << false << "获取直播信息失败（500）：出错了"
                                << QStringList();
        QTest::newRow("unknown live") << "999"
                                      << "" << 0 << false << "获取直播信息失败（404）：直播不存在" << QStringList();
        QTest::newRow("signature") << "502"
                                   << "/api/v1/tlssig" << 0 << false << "获取音视频签名失败（500）：出错了"
                                   << QStringList();
        QTest::newRow("stack account") << "502"
                                       << "/api/v1/iliveaccount" << 0 << false << "初始化音视频失败（500）：出错了"
                                       << QStringList();
        QTest::newRow("stack initialisation") << "502"
                                              << "" << 7001 << false << "初始化音视频失败（7001）：初始化未完成"
                                              << QStringList{"channelMode:1:", "init:1400000001"};
        QTest::newRow("stack login") << "502"
                                     << "" << 0 << true << "登录音视频失败（8012）：refused"
                                     << QStringList{"channelMode:1:",  "init:1400000001", "logout",
                                                    "login:10001:sig", "logLevel:0",      "messagingLogLevel:0"};
    }
    void failingSteps()
    {
        QFETCH(QString, liveId);
        QFETCH(QString, faultPath);
        QFETCH(int, initCode);
        QFETCH(bool, loginFails);
        QFETCH(QString, alert);
        QFETCH(QStringList, legacyCalls);
        if (!faultPath.isEmpty())
            m_standin.http().addFault(faultPath, standin::Fault::apiError(500, QStringLiteral("出错了")));
        m_legacy.initCode = initCode;
        if (loginFails)
            m_legacy.loginFailure = std::pair(8012, QStringLiteral("refused"));
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(liveId);
        WAIT_COMPARE(start.step(), Step::Failed);
        QCOMPARE(start.failure(), alert);
        QCOMPARE(m_host.events.mid(m_host.events.size() - 2), (QStringList{"dismiss", "alert:" + alert}));
        QVERIFY(!m_host.events.contains(QStringLiteral("connect")));
        QCOMPARE(m_legacy.account, legacyCalls);
        QCOMPARE(m_session.isInitLiveSDK(), loginFails);
    }

    // The signature reply names the media server its signatures are for: taken when it is TLS or on this machine.
    void mediaServerFromTheSignatureReply()
    {
        standin::StandinMedia *media = standin::StandinMedia::of(m_standin);
        media->setRoomServer(QUrl(QStringLiteral("ws://127.0.0.1:9")));
        auto reset = qScopeGuard([media] { media->setRoomServer(QUrl()); });
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Connecting);
        QCOMPARE(start.mediaServer(), QUrl(QStringLiteral("ws://127.0.0.1:9")));

        media->setRoomServer(QUrl(QStringLiteral("ws://media.example.org:9")));
        ConsoleStartSequence plain(m_host, m_live, m_session, &m_legacy);
        plain.start(QStringLiteral("501"));
        WAIT_COMPARE(plain.step(), Step::Failed);
        QCOMPARE(plain.failure(), QStringLiteral("获取音视频签名失败：音视频服务器地址无效"));
        QVERIFY(plain.mediaServer().isEmpty());
    }

    // Without a known user the signature, which is the user's, is not asked for.
    void noUserAsksNoSignature()
    {
        m_session.setUsermodel(std::nullopt);
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Failed);
        QCOMPARE(start.failure(), QStringLiteral("获取音视频签名失败：用户信息未加载"));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/tlssig")).isEmpty());
    }

    // A detail the model cannot read leaves the session without a live.
    void unreadableDetail()
    {
        TestSupport::setLiveField(m_standin, QStringLiteral("501"), QStringLiteral("no_video_sign"), true);
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Failed);
        QVERIFY(start.failure().startsWith(QStringLiteral("获取直播信息失败：")));
        QVERIFY(!m_live.liveInfo());
    }

    // The host who refuses the microphone after granting the camera gets no panels: the live closes.
    void hostRefusingTheMicrophoneClosesTheLive()
    {
        m_permissions.microphoneGranted = false;
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Closed);
        QCOMPARE(m_host.events.last(), QStringLiteral("close"));
        QVERIFY(!m_host.events.contains(QStringLiteral("menu")));
    }

    // Flags of an earlier live never carry over: a viewer after a host is neither host nor compere.
    void rolesOfAnEarlierLiveAreCleared()
    {
        m_live.setIsCompere(true);
        m_live.setSelfIsHost(true);
        logInAs(QStringLiteral("10004"));
        ConsoleStartSequence start(m_host, m_live, m_session, &m_legacy);
        start.start(QStringLiteral("501"));
        WAIT_COMPARE(start.step(), Step::Connecting);
        QVERIFY(!m_live.selfIsHost() && !m_live.isCompere());
    }

    // A console that goes away while its detail is on its way is not called back.
    void goneConsoleIsNotCalledBack()
    {
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"), {standin::Fault::Delay, 0, {}, {}, 200, 1});
        auto start = std::make_unique<ConsoleStartSequence>(m_host, m_live, m_session, &m_legacy);
        start->start(QStringLiteral("501"));
        start.reset();
        TestSupport::quietWindow(400);
        QCOMPARE(m_host.events, QStringList{QStringLiteral("progress:加载中")});
    }

    // The window: a live id starts the console, which builds its side menu and chat pane for the live's topic.
    void windowStartsTheConsole()
    {
        auto *window = new VLMMainWindowController(m_session, &m_legacy);
        window->setLiveID(QStringLiteral("501"));
        VLMMainViewController *console = window->contentViewController();
        QCOMPARE(console->liveContext().currentLiveID(), QStringLiteral("501"));
        // The console is the open live's for the windows that reach it through the global.
        QVERIFY(PZSingleton::getInstance()->mainVideoViewVC() == console);
        QCOMPARE(&PZSingleton::getInstance()->live(), &console->liveContext());
        WAIT_COMPARE(console->startSequence().step(), Step::Connecting);
        QCOMPARE(window->windowTitle(), QStringLiteral("心血管介入新进展"));
        QVERIFY(console->menuVC() && console->chatVC());
        QCOMPARE(console->chatVC()->topicID(), QStringLiteral("7501"));
        window->resize(1200, 800);
        window->show();
        WAIT_COMPARE(console->menuVC()->geometry(), QRect(0, 0, 65, console->height()));
        QCOMPARE(console->chatVC()->geometry(), QRect(65, console->height() - 250, 250, 250));
        QPointer<VLMMainWindowController> gone(window);
        window->closeLive();
        WAIT_VERIFY(!gone);
        QVERIFY(!PZSingleton::getInstance()->mainVideoViewVC());
        QVERIFY(!PZSingleton::getInstance()->liveInfo());
    }

private:
    void logInAs(const QString &userId)
    {
        TestSupport::signInAs(m_standin, m_session, userId);
        m_host.events.clear();
        m_legacy.account.clear();
        m_legacy.initCode = 0;
        m_legacy.logoutFails = false;
        m_legacy.loginFailure.reset();
    }

    standin::Standin m_standin;
    UserSession m_session;
    LiveContext m_live;
    QJsonObject m_demo;
    RecordingHost m_host;
    FakeLegacy m_legacy;
    FakePermissions m_permissions;
};

QTEST_MAIN(TstConsoleStart)
#include "tst_console_start.moc"
