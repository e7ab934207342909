// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The user-name and meeting-number logins end to end on the stand-in, with their errors, and the meeting detail
// screen that starts the meeting or opens the pre-meeting test page.
#include "LaunchRecorder.h"
#include "RecordingAlerts.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include "core/api/NQAPIClient.h"
#include "core/login/VLMLoginDataEngine.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/OverlayWidget.h"
#include "core/ui/login/VLMCustomViewController.h"
#include "core/ui/login/VLMLoginUserNameViewController.h"
#include "core/web/VLMCustomMeetViewController.h"
#include "core/web/VLMLiveTestViewController.h"
#include "platform/web/WebPageView.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

const QString kLogin = QStringLiteral("/api/v1/currency/login");
const QString kWebinarLogin = QStringLiteral("/external/webinar/login");
const QString kGetLive = QStringLiteral("/external/webinar/getlive");

} // namespace

class TestLoginTabs : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    TestSupport::RecordingAlerts m_alerts;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The session the tabs sign in; the API calls carry its token.
    UserSession m_session;

    qsizetype requests(const QString &path) { return m_standin.http().requestsFor(path).size(); }

    void useWebinarSettings()
    {
        const QJsonObject webinar = m_standin.data().value(QStringLiteral("webinar")).toObject();
        AppSettings::setValue(AppSettings::kWebinarAppId, webinar.value(QStringLiteral("appid")).toString());
        AppSettings::setValue(AppSettings::kWebinarSigningKey, webinar.value(QStringLiteral("signing_key")).toString());
    }

private slots:

    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        useWebinarSettings();
        NQAPIClient::sharedInstance()->setSession(&m_session);
        // The tabs' alerts go through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void init()
    {
        m_alerts.texts.clear();
        m_standin.http().clearRequests();
    }

    void userNameErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("sent");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "请输入用户名" << false;
        QTest::newRow("no password") << "host"
                                     << ""
                                     << "请输入密码" << false;
        QTest::newRow("wrong password") << "host"
                                        << "nope"
                                        << "用户名或密码错误" << true;
        QTest::newRow("blanks are sent as typed") << " host"
                                                  << "host123"
                                                  << "用户名或密码错误" << true;
    }
    void userNameErrors()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, alert);
        QFETCH(bool, sent);
        VLMLoginUserNameViewController tab(m_session);
        tab.userNameTF()->setText(name);
        tab.passwordTF()->setText(password);
        tab.loginBtn()->click();
        WAIT_COMPARE(m_alerts.texts, QStringList{alert});
        QCOMPARE(tab.userNameTF()->text(), name);
        QCOMPARE(requests(kLogin), sent ? 1 : 0);
        if (sent)
            QCOMPARE(m_standin.http().requestsFor(kLogin).first().param(QStringLiteral("target")), name);
    }

    void userNameLoginGoesToTheProductionHost()
    {
        // The environment's base stays on the first stand-in; only the production host moves.
        standin::Standin production;
        QVERIFY(production.start());
        AppSettings::setValue(AppSettings::kProductionApiHost, production.baseUrl());
        VLMLoginUserNameViewController tab(m_session);
        tab.userNameTF()->setText(QStringLiteral("host"));
        tab.passwordTF()->setText(QStringLiteral("nope"));
        tab.loginBtn()->click();
        WAIT_COMPARE(m_alerts.texts, QStringList{QStringLiteral("用户名或密码错误")});
        QCOMPARE(production.http().requestsFor(kLogin).size(), 1);
        QCOMPARE(requests(kLogin), 0);
        AppSettings::setValue(AppSettings::kProductionApiHost, m_standin.baseUrl());
    }

    void userNameLogin()
    {
        m_session.setWebinarLiveDetailWith(QJsonObject{{QStringLiteral("meetingID"), 1}});
        VLMLoginUserNameViewController tab(m_session);
        QSignalSpy finished(&tab, &VLMLoginUserNameViewController::loginFinished);
        tab.userNameTF()->setText(QStringLiteral("compere"));
        tab.passwordTF()->setText(QStringLiteral("compere123"));
        QTest::keyClick(tab.passwordTF(), Qt::Key_Return);
        WAIT_COMPARE(finished.size(), 1);
        QVERIFY(m_alerts.texts.isEmpty());
        QCOMPARE(m_session.usermodel()->user_id, QStringLiteral("10002"));
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10002")));
        // A user-name login forgets an earlier meeting detail.
        QVERIFY(!m_session.getWebinarLiveDetail());
    }

    void signature()
    {
        const QString key = QStringLiteral("5d41402abc4b2a76b9719d911017c592aa3b9c6f1d2e4f5a6b7c8d9e0f1a2b3c");
        const QVariantMap p = VLMLoginDataEngine::webinarLoginParameters(
            QStringLiteral("host@example.org"), QStringLiteral("30"), 1765958400, QStringLiteral("1001"), key);
        QCOMPARE(p.value(QStringLiteral("signature")).toString(),
                 QStringLiteral("8670cd368c4980beeb2b8035abcebeb737b71b03629d569749deb57784b6d020"));
        QCOMPARE(p.value(QStringLiteral("timestamp")).toString(), QStringLiteral("1765958400"));
        QCOMPARE(p.value(QStringLiteral("type")).toString(), QStringLiteral("email"));
        QCOMPARE(p.value(QStringLiteral("platform")).toString(), QStringLiteral("osx"));
        QCOMPARE(p.value(QStringLiteral("num")).toString(), QStringLiteral("30"));
        const auto signatureOf = [&](const QString &email, qint64 time) {
            return VLMLoginDataEngine::webinarLoginParameters(email, QStringLiteral("30"), time, QStringLiteral("1001"),
                                                              key)
                .value(QStringLiteral("signature"));
        };
        QVERIFY(signatureOf(QStringLiteral("host@example.org"), 1765958401) != p.value(QStringLiteral("signature")));
        QVERIFY(signatureOf(QStringLiteral("guest@example.org"), 1765958400) != p.value(QStringLiteral("signature")));
    }

    void meetingNumberErrors_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("logins");
        QTest::newRow("no e-mail") << QStringList{"", "880601", "30"} << "请输入邮箱" << 0;
        QTest::newRow("no meeting number") << QStringList{"host@example.org", "", "30"} << "请输入会议编号" << 0;
        QTest::newRow("no attendee count") << QStringList{"host@example.org", "880601", ""} << "请输入参会人数" << 0;
        QTest::newRow("unknown e-mail") << QStringList{"who@example.org", "880601", "30"} << "邮箱未注册" << 1;
        QTest::newRow("unknown meeting") << QStringList{"host@example.org", "999", "30"} << "会议不存在" << 1;
    }
    void meetingNumberErrors()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, alert);
        QFETCH(int, logins);
        VLMCustomViewController tab(m_session);
        QSignalSpy finished(&tab, &VLMCustomViewController::loginFinished);
        tab.emailTF()->setText(fields.at(0));
        tab.meetNumberTF()->setText(fields.at(1));
        tab.personCountTF()->setText(fields.at(2));
        tab.loginBtn()->click();
        WAIT_COMPARE(m_alerts.texts, QStringList{alert});
        QCOMPARE(requests(kWebinarLogin), logins);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!HNQProgressHUD::shared() || !HNQProgressHUD::shared()->isVisible());
    }

    // One overlay through the whole login (the post-login steps held up here so that it shows), and a meeting
    // whose detail cannot be fetched leaves the detail stored before in place.
    void meetingNumberLoginKeepsOneOverlayAndTheStoredMeeting()
    {
        const QJsonObject stored{{QStringLiteral("meetingID"), 880600},
                                 {QStringLiteral("topic"), QStringLiteral("上次的会议")}};
        m_session.setWebinarLiveDetailWith(stored);
        standin::Fault slow;
        slow.kind = standin::Fault::Delay;
        slow.delayMs = 600;
        m_standin.http().addFault(QStringLiteral("/api/v1/server/timestamp"), slow);
        VLMCustomViewController tab(m_session);
        tab.resize(400, 300);
        tab.show();
        tab.emailTF()->setText(QStringLiteral("host@example.org"));
        tab.meetNumberTF()->setText(QStringLiteral("999"));
        tab.personCountTF()->setText(QStringLiteral("30"));
        int most = 0;
        QTimer sample;
        connect(&sample, &QTimer::timeout, &tab, [&] {
            int shown = 0;
            for (OverlayWidget *overlay : tab.findChildren<OverlayWidget *>())
                shown += overlay->isVisible();
            most = qMax(most, shown);
        });
        sample.start(10);
        tab.loginBtn()->click();
        WAIT_COMPARE(m_alerts.texts, QStringList{QStringLiteral("会议不存在")});
        sample.stop();
        QCOMPARE(requests(QStringLiteral("/api/v1/server/timestamp")), 1);
        QCOMPARE(most, 1);
        QCOMPARE(m_session.getWebinarLiveDetail(), std::optional<QJsonObject>(stored));
        QVERIFY(!HNQProgressHUD::shared() || !HNQProgressHUD::shared()->isVisible());
    }

    void meetingNumberLoginNeedsTheKey()
    {
        AppSettings::setValue(AppSettings::kWebinarSigningKey, QString());
        VLMCustomViewController tab(m_session);
        tab.emailTF()->setText(QStringLiteral("host@example.org"));
        tab.meetNumberTF()->setText(QStringLiteral("880601"));
        tab.personCountTF()->setText(QStringLiteral("30"));
        tab.loginBtn()->click();
        QCOMPARE(m_alerts.texts, QStringList{QStringLiteral("会议登录暂不可用")});
        TestSupport::quietWindow(100);
        QCOMPARE(requests(kWebinarLogin), 0);
        useWebinarSettings();
    }

    void meetingNumberLoginAndDetail()
    {
        VLMCustomViewController tab(m_session);
        QSignalSpy finished(&tab, &VLMCustomViewController::loginFinished);
        tab.emailTF()->setText(QStringLiteral("host@example.org"));
        tab.meetNumberTF()->setText(QStringLiteral("880601"));
        tab.personCountTF()->setText(QStringLiteral("30"));
        tab.loginBtn()->click();
        WAIT_COMPARE(finished.size(), 1);
        QVERIFY(m_alerts.texts.isEmpty());
        QCOMPARE(m_standin.http().requestsFor(kGetLive).first().param(QStringLiteral("liveId")),
                 QStringLiteral("880601"));
        const auto detail = m_session.getWebinarLiveDetail();
        QVERIFY(detail);

        LaunchRecorder launches;
        VLMCustomMeetViewController screen(m_session, launches);
        QCOMPARE(screen.meetNumberlabel()->text(), QStringLiteral("会议编号：880601"));
        QCOMPARE(screen.titleLabel()->text(), QStringLiteral("基层医生高血压管理培训"));
        QCOMPARE(screen.adminLabel()->text(), QStringLiteral("王主播"));
        QCOMPARE(screen.speakerLabel()->text(), QStringLiteral("张讲者,李主持"));
        screen.startMeetBtn()->click();
        WAIT_COMPARE(launches.byId, QStringList{QStringLiteral("501|高血压管理培训")});

        // The test page opens as a modal window on the meeting's test address.
        screen.meetTestBtn()->click();
        QVERIFY(screen.liveTestWindow());
        QCOMPARE(screen.liveTestWindow()->windowTitle(), QStringLiteral("会前测试"));
        WAIT_COMPARE(screen.liveTestWindow()->webView()->title(), QStringLiteral("会前测试"));
        screen.liveTestWindow()->close();
    }

    void meetingNotStartedYet()
    {
        QJsonObject detail = *m_session.getWebinarLiveDetail();
        detail.insert(QStringLiteral("meetingID"), 880602);
        detail.insert(QStringLiteral("speakers"),
                      QJsonArray{QJsonObject{{QStringLiteral("nickname"), QStringLiteral("一")}}});
        m_session.setWebinarLiveDetailWith(detail);
        LaunchRecorder launches;
        VLMCustomMeetViewController screen(m_session, launches);
        QCOMPARE(screen.speakerLabel()->text(), QStringLiteral("一"));
        screen.startMeetBtn()->click();
        WAIT_VERIFY(m_standin.http().requestsFor(QStringLiteral("/external/webinar/checklivetime")).size() == 1);
        TestSupport::quietWindow(300);
        QVERIFY(launches.byId.isEmpty());

        detail.remove(QStringLiteral("speakers"));
        detail.insert(QStringLiteral("admin"), QJsonObject{{QStringLiteral("nickname"), QStringLiteral("x")}});
        m_session.setWebinarLiveDetailWith(detail);
        VLMCustomMeetViewController incomplete(m_session, launches);
        QCOMPARE(incomplete.speakerLabel()->text(), QString());
        incomplete.startMeetBtn()->click();
        TestSupport::quietWindow(200);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/external/webinar/checklivetime")).size(), 1);
        QVERIFY(launches.byId.isEmpty());
    }
};

QTEST_MAIN(TestLoginTabs)
#include "tst_logintabs.moc"
