// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The launch operation: the one-window rule and the decision tables, then launches against the stand-in (by id and
// by list entry, the access gate with and without a password, a slow detail, a recording behind a sign-up).
#include "console/launch/LiveLauncher.h"

#include "core/session/PZSingleton.h"

#include "StandinLives.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QTest>
#include <QWidget>

#include <deque>

using namespace LiveLaunchRules;

namespace {

// Records what the launch shows and opens; its openers put a window into the session like the real ones.
class RecordingUi : public LiveLaunchUi {
public:
    QStringList events;
    std::deque<std::optional<QString>> passwords; // the answers of the password entries, in order
    std::unique_ptr<QWidget> window;

    void bringToFront(QObject *w) override { events << QStringLiteral("front:") + w->objectName(); }
    void showAlert(const QString &text) override { events << QStringLiteral("alert:") + text; }
    void showProgress(QObject *, const QString &text) override { events << QStringLiteral("progress:") + text; }
    void dismissProgress() override { events << QStringLiteral("dismiss"); }
    void showError(QObject *, const QString &text) override { events << QStringLiteral("error:") + text; }
    void askPassword(QObject *, std::function<void(std::optional<QString>)> entered) override
    {
        events << QStringLiteral("password");
        std::optional<QString> answer;
        if (!passwords.empty()) {
            answer = passwords.front();
            passwords.pop_front();
        }
        entered(answer);
    }
    void openConsole(const QString &liveId, const QString &title) override
    {
        events << QStringLiteral("console:%1|%2").arg(liveId, title);
        PZSingleton::getInstance()->setMainWindowC(makeWindow(QStringLiteral("console"), liveId));
    }
    void openQuiz(const QString &liveId, const QString &title) override
    {
        events << QStringLiteral("quiz:%1|%2").arg(liveId, title);
        PZSingleton::getInstance()->setLiveAnswerWindowVC(makeWindow(QStringLiteral("quiz"), liveId));
    }
    void openRecording(const LiveDetailModel &detail) override
    {
        events << QStringLiteral("recording:%1|%2").arg(detail.video._id, detail.video.title);
        PZSingleton::getInstance()->setLiveInfo(detail);
        PZSingleton::getInstance()->setLiveHistoryWindowVC(makeWindow(QStringLiteral("recording"), detail.video._id));
    }

    // The launcher finds the open window and its live's id through the global, where the openers put them.
    QWidget *makeWindow(const QString &kind, const QString &liveId)
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(kind);
        PZSingleton::getInstance()->setCurrentLiveID(liveId);
        return window.get();
    }
    void closeWindow()
    {
        window.reset();
        PZSingleton::getInstance()->setCurrentLiveID(QString());
        PZSingleton::getInstance()->setLiveInfo(std::nullopt);
    }
};

VLMLiveListCellModel entry(const QString &id, const QString &status, const QString &type, const QString &access)
{
    VLMLiveListCellModel e;
    e._id = id;
    e.title = QStringLiteral("标题") + id;
    e.live_status = status;
    e.pushlivetype = type;
    e.access_type = access;
    return e;
}

} // namespace

class TstLaunch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_demo = m_standin.data();
    }
    void init()
    {
        m_standin.data() = m_demo;
        m_standin.http().clearFaults();
        m_standin.http().clearRequests();
        m_ui.events.clear();
        m_ui.passwords.clear();
        m_ui.closeWindow();
        // A viewer: signed up for nothing, host of nothing (the API client takes the token through the global).
        PZSingleton::getInstance()->setAccesstoken(m_standin.issueTokens(QStringLiteral("10005")).access);
    }

    void oneWindowAtATime_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("openId");
        QTest::addColumn<QString>("liveId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("alert");
        QTest::newRow("nothing open") << int(OpenWindow::None) << QString() << "7" << int(WindowCheck::Proceed)
                                      << QString();
        QTest::newRow("same console") << int(OpenWindow::Console) << "7"
                                      << "7" << int(WindowCheck::BringToFront) << QString();
        QTest::newRow("other console") << int(OpenWindow::Console) << "7"
                                       << "8" << int(WindowCheck::Refuse) << "当前正在直播中,请先关闭当前直播";
        QTest::newRow("same recording") << int(OpenWindow::Recording) << "7"
                                        << "7" << int(WindowCheck::BringToFront) << QString();
        QTest::newRow("other recording") << int(OpenWindow::Recording) << "7"
                                         << "8" << int(WindowCheck::Refuse) << "请先关闭当前录播";
        QTest::newRow("other quiz") << int(OpenWindow::Quiz) << "7"
                                    << "8" << int(WindowCheck::Refuse) << "请先关闭当前直播答题";
        // Ids compare as texts.
        QTest::newRow("leading zero is another live") << int(OpenWindow::Quiz) << "7"
                                                      << "07" << int(WindowCheck::Refuse) << "请先关闭当前直播答题";
        QTest::newRow("open window without an id") << int(OpenWindow::Console) << QString() << QString()
                                                   << int(WindowCheck::Refuse) << "当前正在直播中,请先关闭当前直播";
    }
    void oneWindowAtATime()
    {
        QFETCH(int, open);
        QFETCH(QString, openId);
        QFETCH(QString, liveId);
        QFETCH(int, kind);
        QFETCH(QString, alert);
        const WindowCheck check = checkOpenWindow(OpenWindow(open), openId, liveId);
        QCOMPARE(int(check.kind), kind);
        QCOMPARE(check.alert, alert);
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("source"); // "reply", "208" or "entry"
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("afterGate");
        QTest::addColumn<QString>("alert");
        const int none = Decision::Alert;
        QTest::newRow("reply ended quiz") << "reply"
                                          << "3"
                                          << "4" << none << none << "此直播为答题";
        QTest::newRow("reply ended") << "reply"
                                     << "3"
                                     << "2" << int(Decision::Recording) << none << QString();
        QTest::newRow("reply ended unknown type") << "reply"
                                                  << "3"
                                                  << "9" << int(Decision::Recording) << none << QString();
        QTest::newRow("reply console") << "reply"
                                       << "1"
                                       << "2" << int(Decision::Console) << none << QString();
        QTest::newRow("reply quiz") << "reply"
                                    << "2"
                                    << "4" << int(Decision::Quiz) << none << QString();
        QTest::newRow("reply unsupported") << "reply"
                                           << "1"
                                           << "1" << none << none << "当前版本不支持此直播类型";
        QTest::newRow("208 ended quiz") << "208"
                                        << "3"
                                        << "4" << none << none << "此直播为答题";
        QTest::newRow("208 ended") << "208"
                                   << "3"
                                   << "2" << int(Decision::Recording) << none << QString();
        QTest::newRow("208 console") << "208"
                                     << "0"
                                     << "2" << int(Decision::Gate) << int(Decision::Console) << QString();
        QTest::newRow("208 quiz") << "208"
                                  << "1"
                                  << "4" << int(Decision::Gate) << int(Decision::Quiz) << QString();
        QTest::newRow("208 unsupported") << "208"
                                         << "1"
                                         << "" << none << none << "当前版本不支持此直播类型";
        QTest::newRow("entry console") << "entry"
                                       << "2"
                                       << "2" << int(Decision::Gate) << int(Decision::Console) << QString();
        QTest::newRow("entry quiz") << "entry"
                                    << "1"
                                    << "4" << int(Decision::Gate) << int(Decision::Quiz) << QString();
        QTest::newRow("entry unsupported") << "entry"
                                           << "1"
                                           << "3" << none << none << "当前版本不支持此直播类型";
        QTest::newRow("entry ended quiz") << "entry"
                                          << "3"
                                          << "4" << none << none << "直播答题没有录播哦";
        QTest::newRow("entry ended") << "entry"
                                     << "3"
                                     << "2" << int(Decision::Recording) << none << QString();
    }
    void decisions()
    {
        QFETCH(QString, source);
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(int, kind);
        QFETCH(int, afterGate);
        QFETCH(QString, alert);
        const Decision d = source == QLatin1String("entry")
                               ? decideByEntry(status, type)
                               : decideByReply(source == QLatin1String("208"), status, type);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(int(d.afterGate), afterGate);
        QCOMPARE(d.alert, alert);
    }

    void replyValuesAreTexts()
    {
        QCOMPARE(replyText(QJsonValue(3)), QStringLiteral("3"));
        QCOMPARE(replyText(QJsonValue(QStringLiteral("3"))), QStringLiteral("3"));
        QCOMPARE(replyText(QJsonValue()), QString());
    }

    // By id against the stand-in: what opens, and how often the detail was asked.
    void launchById_data()
    {
        QTest::addColumn<QString>("liveId");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("detailRequests");
        QTest::newRow("console") << "501" << QStringList() << QStringList{"console:501|t"} << 1;
        QTest::newRow("quiz") << "523" << QStringList() << QStringList{"quiz:523|t"} << 1;
        QTest::newRow("ended quiz") << "508" << QStringList() << QStringList{"alert:此直播为答题"} << 1;
        QTest::newRow("unsupported") << "509" << QStringList() << QStringList{"alert:当前版本不支持此直播类型"} << 1;
        QTest::newRow("recording asks again")
            << "505" << QStringList() << QStringList{"recording:505|呼吸科读片会（回放）"} << 2;
        QTest::newRow("unknown live") << "999" << QStringList() << QStringList{"alert:直播不存在"} << 1;
        // 208 with access type 2: the password entry, the sign-up with it, then the console at once.
        QTest::newRow("password live") << "522" << QStringList{"6666"}
                                       << QStringList{"password", "progress:加载中", "dismiss", "console:522|t"} << 1;
        QTest::newRow("wrong password") << "522" << QStringList{"1234"}
                                        << QStringList{"password", "progress:加载中", "dismiss", "error:密码错误"} << 1;
        QTest::newRow("password entry closed") << "522" << QStringList{QString()} << QStringList{"password"} << 1;
        // 208 with another access type: signed up without a password.
        QTest::newRow("sign-up live") << "510" << QStringList()
                                      << QStringList{"progress:加载中", "dismiss", "console:510|t"} << 1;
    }
    void launchById()
    {
        QFETCH(QString, liveId);
        QFETCH(QStringList, passwords);
        QFETCH(QStringList, events);
        QFETCH(int, detailRequests);
        for (const QString &p : passwords)
            m_ui.passwords.push_back(p.isNull() ? std::nullopt : std::optional(p));
        LiveLauncher launcher(m_ui);
        QWidget controller;
        launcher.launchLiveWithID(liveId, QStringLiteral("t"), &controller);
        WAIT_VERIFY(!launcher.isPending());
        WAIT_COMPARE(m_ui.events, events);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).size(), detailRequests);
        const auto signs = m_standin.http().requestsFor(QStringLiteral("/api/v1/videosign"));
        if (!passwords.isEmpty() && !passwords.first().isNull()) {
            QCOMPARE(signs.size(), 1);
            QCOMPARE(signs.first().param(QStringLiteral("live_password")), passwords.first());
        } else if (events.contains(QStringLiteral("progress:加载中"))) {
            QCOMPARE(signs.size(), 1);
            QVERIFY(!signs.first().has(QStringLiteral("live_password")));
        } else {
            QVERIFY(signs.isEmpty());
        }
    }

    // A launch by id alone names the window after the live, from its detail.
    void launchByIdAloneTakesTheLiveName()
    {
        LiveLauncher launcher(m_ui);
        launcher.launchLiveWithID(QStringLiteral("523"), QString(), nullptr);
        WAIT_VERIFY(!launcher.isPending());
        WAIT_COMPARE(m_ui.events, QStringList{QStringLiteral("quiz:523|全科医生知识竞答（直播中）")});
    }

    void numericStatusActsLikeText()
    {
        TestSupport::setLiveField(m_standin, QStringLiteral("508"), QStringLiteral("live_status"), 3);
        TestSupport::setLiveField(m_standin, QStringLiteral("508"), QStringLiteral("pushlivetype"), 4);
        LiveLauncher launcher(m_ui);
        launcher.launchLiveWithID(QStringLiteral("508"), QString(), nullptr);
        WAIT_COMPARE(m_ui.events, QStringList{QStringLiteral("alert:此直播为答题")});
    }

    void byEntry()
    {
        LiveLauncher launcher(m_ui);
        QWidget controller;
        // Decided on the entry alone: no request.
        launcher.launchLiveWithLive(entry(QStringLiteral("508"), QStringLiteral("3"), QStringLiteral("4"), {}),
                                    &controller);
        QCOMPARE(m_ui.events, QStringList{QStringLiteral("alert:直播答题没有录播哦")});
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).isEmpty());

        // The gate: the detail, then (208, access type 2) the password entry and the sign-up.
        m_ui.events.clear();
        m_ui.passwords.push_back(QStringLiteral("6666"));
        VLMLiveListCellModel e = entry(QString(), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"));
        e.live_id = QStringLiteral("522"); // no `_id`: the gate and the console use `live_id`
        launcher.launchLiveWithLive(e, &controller);
        WAIT_VERIFY(!launcher.isPending());
        QCOMPARE(m_ui.events, (QStringList{"progress:加载中", "dismiss", "password", "progress:加载中", "dismiss",
                                           "console:522|标题"}));
        QCOMPARE(m_standin.http()
                     .requestsFor(QStringLiteral("/api/v1/videodetail"))
                     .first()
                     .param(QStringLiteral("video_id")),
                 QStringLiteral("522"));

        // A gate whose detail fails shows the error overlay and opens nothing.
        m_ui.closeWindow();
        m_ui.events.clear();
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"),
                                  standin::Fault::apiError(500, QStringLiteral("服务器繁忙")));
        launcher.launchLiveWithLive(entry(QStringLiteral("501"), QStringLiteral("1"), QStringLiteral("2"), {}),
                                    &controller);
        WAIT_VERIFY(!launcher.isPending());
        QCOMPARE(m_ui.events, (QStringList{"progress:加载中", "dismiss", "error:服务器繁忙"}));
    }

    void openWindowAnswersWithoutRequest()
    {
        LiveLauncher launcher(m_ui);
        PZSingleton::getInstance()->setMainWindowC(m_ui.makeWindow(QStringLiteral("console"), QStringLiteral("501")));
        launcher.launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        launcher.launchLiveWithLive(entry(QStringLiteral("502"), QStringLiteral("1"), QStringLiteral("2"), {}),
                                    nullptr);
        QCOMPARE(m_ui.events, (QStringList{"front:console", "alert:当前正在直播中,请先关闭当前直播"}));

        m_ui.events.clear();
        PZSingleton::getInstance()->setLiveHistoryWindowVC(
            m_ui.makeWindow(QStringLiteral("recording"), QStringLiteral("505")));
        launcher.launchLiveWithID(QStringLiteral("523"), QString(), nullptr);
        launcher.launchHistoryLiveWithID(QStringLiteral("506"), QString(), nullptr);
        QCOMPARE(m_ui.events, (QStringList{"alert:请先关闭当前录播", "alert:请先关闭当前录播"}));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).isEmpty());
    }

    // While a slow detail is on its way a second launch does not start, and a window that opened meanwhile wins.
    void slowDetailKeepsOneWindow()
    {
        LiveLauncher launcher(m_ui);
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"), {standin::Fault::Delay, 0, {}, {}, 300, 1});
        launcher.launchLiveWithID(QStringLiteral("501"), QString(), nullptr);
        QVERIFY(launcher.isPending());
        launcher.launchLiveWithID(QStringLiteral("521"), QString(), nullptr);
        launcher.launchLiveWithLive(entry(QStringLiteral("502"), QStringLiteral("1"), QStringLiteral("2"), {}),
                                    nullptr);
        // Another way opened a quiz window in the meantime.
        PZSingleton::getInstance()->setLiveAnswerWindowVC(
            m_ui.makeWindow(QStringLiteral("quiz"), QStringLiteral("523")));
        WAIT_VERIFY(!launcher.isPending());
        QCOMPARE(m_ui.events, QStringList{QStringLiteral("alert:请先关闭当前直播答题")});
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).size(), 1);
    }

    // The controller that owned the gate's requests goes away: the launch ends and the next one may start.
    void goneControllerEndsTheLaunch()
    {
        LiveLauncher launcher(m_ui);
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"), {standin::Fault::Delay, 0, {}, {}, 300, 1});
        auto controller = std::make_unique<QWidget>();
        launcher.launchLiveWithLive(entry(QStringLiteral("501"), QStringLiteral("1"), QStringLiteral("2"), {}),
                                    controller.get());
        QVERIFY(launcher.isPending());
        controller.reset();
        QVERIFY(!launcher.isPending());
        launcher.launchLiveWithID(QStringLiteral("501"), QStringLiteral("t"), nullptr);
        WAIT_VERIFY(m_ui.events.contains(QStringLiteral("console:501|t")));
    }

    // A recording behind a sign-up is asked for again once, and opens on the second reply; a server that keeps
    // asking for the sign-up is answered with its message after one more try.
    void recordingBehindSignUp()
    {
        LiveLauncher launcher(m_ui);
        TestSupport::setLiveField(m_standin, QStringLiteral("506"), QStringLiteral("access_type"), QStringLiteral("3"));
        launcher.launchHistoryLiveWithID(QStringLiteral("506"), QString(), nullptr);
        WAIT_VERIFY(!launcher.isPending());
        QCOMPARE(m_ui.events, (QStringList{"progress:加载中", "dismiss", "recording:506|神经内科病例精讲（回放）"}));
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).size(), 2);

        m_ui.closeWindow();
        m_ui.events.clear();
        m_standin.http().clearRequests();
        m_standin.http().addFault(QStringLiteral("/api/v1/videodetail"),
                                  standin::Fault::apiError(208, QStringLiteral("请先报名"), 5));
        launcher.launchHistoryLiveWithID(QStringLiteral("506"), QString(), nullptr);
        WAIT_VERIFY(!launcher.isPending());
        QCOMPARE(m_ui.events, (QStringList{"progress:加载中", "dismiss", "alert:请先报名"}));
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")).size(), 2);
    }

private:
    standin::Standin m_standin;
    QJsonObject m_demo;
    RecordingUi m_ui;
};

QTEST_MAIN(TstLaunch)
#include "tst_launch.moc"
