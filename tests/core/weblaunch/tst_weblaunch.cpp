// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The web launch: reading links of the URL scheme, and what a live link does for each session state, against the
// stand-in's refresh and launch-token login.
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include "core/api/NQAPIClient.h"
#include "core/login/VLMWebLaunchLink.h"
#include "core/models/JsonModel.h"
#include "core/session/AppWindows.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/app/VLMWebLaunch.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTest>

namespace {

// The window opener and alerts as the web launch sees them, written down.
struct Recorder : AppWindows, AlertPresenter {
    // Kept in call order, so comparing the whole list checks the sequence and that nothing extra
    // happened.
    QStringList events;
    int answer = 0; // the button every confirmation is answered with
    // Set by the one test that needs a login window. QPointer turns null when that test deletes
    // the window, so loginWindow() then returns null instead of a dangling pointer.
    QPointer<VLMLoginWindowController> login;
    // Dereferenced without a check in launchLiveWithID(), so it must be set before any link can
    // open a live; initTestCase() does so.
    UserSession *session = nullptr;

    void showLoginWindow() override { events << QStringLiteral("login"); }
    void showHomeWindow() override { events << QStringLiteral("home"); }
    void closeHomeWindow() override { events << QStringLiteral("close home"); }
    void showMyLivesWindow() override { }
    [[nodiscard]] QWidget *loginWindow() const override { return login; }
    void launchLiveWithLive(const VLMLiveListCellModel &, QWidget *) override { }
    // The user the live opens for: the one known at that moment.
    void launchLiveWithID(const QString &id, const QString &title, QWidget *) override
    {
        const auto &user = session->usermodel();
        // A live opened before its user is loaded reads "for nobody" and fails the comparison. The
        // links here carry no title, hence nothing between "|" and " for".
        events << QStringLiteral("live %1|%2 for %3").arg(id, title, user ? user->user_id : QStringLiteral("nobody"));
    }
    void openWebLaunchLink(const QString &) override { }
    // The three close calls run their continuation at once, so a flow that waits for windows to
    // close goes on within the same call.
    void closeLiveConsole(std::function<void()> done) override { done(); }
    void closeRecordingViewer(std::function<void()> done) override { done(); }
    void closeLiveWindows(std::function<void()> then) override { then(); }
    void openInBrowser(const QUrl &) override { }

    void present(const AlertSheet &sheet, QObject *, std::function<void(int)> answered) override
    {
        // The informative text wins over the message, so a sheet that has one is recorded by its
        // detail, as in "alert 登录链接已失效".
        events << QStringLiteral("alert ") + (sheet.informative.isEmpty() ? sheet.message : sheet.informative);
        // The answer comes before present() returns. A sheet with one button gets 0 whatever
        // `answer` holds; only one with a choice gets `answer`.
        if (answered)
            answered(sheet.buttons.size() > 1 ? answer : 0);
    }
    void showErrorToast(const QString &) override { }
};

QString link(const QString &uasid, const QString &token = QStringLiteral("lt-1"))
{
    // Both values go in with one arg() call, which does not search inserted text for markers
    // again. An id such as "%2010001" therefore stays as written instead of being taken for a
    // place marker. The values must already be percent-encoded.
    return QStringLiteral("velmora://?type=live&id=501&launch_token=%1&token_expire=1893456000&uasid=%2")
        .arg(token, uasid);
}

} // namespace

class TestWebLaunch : public QObject {
    Q_OBJECT
private:
    // Declared first and so destroyed last: the server outlives the session that talks to it.
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    Recorder m_recorder;

    // An empty id means nobody is logged in. Any other id is passed as a JSON number, and the
    // model gives it back as text, as "10001" in the recorded events.
    void setLoggedIn(const QString &userId)
    {
        m_session.setUsermodel(
            userId.isEmpty() ? std::nullopt
                             : JsonModel::fromJson<UserModel>(QJsonObject{{QStringLiteral("id"), userId.toInt()}}));
    }
    void giveLaunchToken(const QString &token, const QString &userId)
    {
        QJsonObject tokens = m_standin.data().value(QStringLiteral("launch_tokens")).toObject();
        tokens.insert(token, userId);
        m_standin.data().insert(QStringLiteral("launch_tokens"), tokens);
    }
    // Counts since init() last cleared the list, so a test sees only its own requests.
    qsizetype requests(const QString &path) { return m_standin.http().requestsFor(path).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_recorder.session = &m_session;
        NQAPIClient::sharedInstance()->setSession(&m_session);
        // The account-switch question goes through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_recorder);
    }
    // Qt Test calls this before every data row as well as every test.
    void init()
    {
        m_recorder.events.clear();
        m_recorder.answer = 0;
        m_standin.http().clearRequests();
        // A launched live leaves its id in the session. Without this, the second and third rows of
        // loggedInUserOpensTheLiveAtOnce() could pass on the "501" left by the first.
        m_session.setLaunchToLiveID(QString());
    }

    void parsing_data()
    {
        // For rows with `read` false the expected fields are never compared; they are empty only
        // to fill the columns.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("uasid");
        QTest::newRow("plain") << "velmora://?type=live&id=501&launch_token=abc&uasid=7" << true << "live"
                               << "501"
                               << "abc"
                               << "7";
        // Pieces must be split before they are decoded: decoding "5%2601" first would give "5&01"
        // and cut the id down to "5".
        QTest::newRow("encoded & and = stay in the value")
            << "velmora://?type=live&id=5%2601&launch_token=a%3Db" << true << "live"
            << "5&01"
            << "a=b"
            << "";
        // Only the first "=" parts name from value, so the two at the end remain in the token.
        QTest::newRow("padding of a token") << "velmora://?launch_token=YWJj==&type=live" << true << "live"
                                            << ""
                                            << "YWJj=="
                                            << "";
        // The unknown name "a" with the value "b=c" is passed over and does not spoil the type
        // after it.
        QTest::newRow("value after the first =") << "velmora://?a=b=c&type=live" << true << "live"
                                                 << ""
                                                 << ""
                                                 << "";
        // The six escapes are bytes of one UTF-8 text and must be decoded together: three bytes
        // for each of the two characters.
        QTest::newRow("UTF-8") << "velmora://?type=%E7%9B%B4%E6%92%AD" << true << "直播"
                               << ""
                               << ""
                               << "";
        QTest::newRow("later pieces win, bare pieces skipped")
            << "velmora://?id=1&id=2&junk&type=live" << true << "live"
            << "2"
            << ""
            << "";
        // What follows the second marker is dropped, so id stays empty instead of becoming "9".
        QTest::newRow("only up to a second //?") << "velmora://?type=live//?id=9" << true << "live"
                                                 << ""
                                                 << ""
                                                 << "";
        // One bad escape rejects the whole link, although the type before it was readable.
        QTest::newRow("malformed escape") << "velmora://?type=live&id=%zz" << false << ""
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("cut escape") << "velmora://?type=live&id=5%2" << false << ""
                                    << ""
                                    << ""
                                    << "";
        // Characters beyond ASCII after "%" are no hexadecimal digits, whatever their byte values.
        QTest::newRow("non-ASCII escape") << QStringLiteral("velmora://?type=live&id=%\u00e91") << false << ""
                                          << ""
                                          << ""
                                          << "";
        // U+FF10 is a full-width zero, which QChar::isDigit() accepts; a parser relying on that
        // would wrongly read this link.
        QTest::newRow("non-ASCII second digit") << QStringLiteral("velmora://?type=live&id=%1\uff10") << false << ""
                                                << ""
                                                << ""
                                                << "";
        QTest::newRow("no //?") << "velmora:type=live" << false << ""
                                << ""
                                << ""
                                << "";
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const auto parsed = VLMWebLaunchLink::parse(text);
        // A failed QCOMPARE leaves the function, so the fields below are never read from an empty
        // result.
        QCOMPARE(parsed.has_value(), read);
        if (!read)
            return;
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(QString, token);
        QFETCH(QString, uasid);
        QCOMPARE(parsed->type, type);
        QCOMPARE(parsed->id, id);
        QCOMPARE(parsed->launch_token, token);
        QCOMPARE(parsed->uasid, uasid);
    }

    void linksThatOpenNothing_data()
    {
        // Each row spoils one part of a live link: its type, its token, its expiry or its
        // encoding.
        QTest::addColumn<QString>("text");
        QTest::newRow("not a live") << "velmora://?type=news&id=501&launch_token=a&token_expire=1";
        QTest::newRow("no token") << "velmora://?type=live&id=501&token_expire=1";
        QTest::newRow("no expiry") << "velmora://?type=live&id=501&launch_token=a";
        QTest::newRow("malformed") << "velmora://?type=live&id=501&launch_token=%&token_expire=1";
    }
    void linksThatOpenNothing()
    {
        QFETCH(QString, text);
        VLMWebLaunch launch(m_recorder, m_session);
        launch.handleURLEvent(text);
        // Something that must not happen cannot be waited for, so a fixed 100 ms gives a late
        // reaction time to show.
        TestSupport::quietWindow(100);
        QVERIFY(m_session.launchToLiveID().isEmpty());
        QVERIFY(m_recorder.events.isEmpty());
    }

    // The link names the logged-in user, however it writes the id.
    void loggedInUserOpensTheLiveAtOnce_data()
    {
        QTest::addColumn<QString>("uasid");
        QTest::newRow("as the user's id") << "10001";
        QTest::newRow("leading zero") << "010001";
        // "%20" is the escape and "10001" the id, so the value decodes to " 10001". Ids must match
        // as numbers, not as text.
        QTest::newRow("leading space") << "%2010001";
    }
    void loggedInUserOpensTheLiveAtOnce()
    {
        QFETCH(QString, uasid);
        setLoggedIn(QStringLiteral("10001"));
        VLMWebLaunch launch(m_recorder, m_session);
        launch.handleURLEvent(link(uasid));
        WAIT_COMPARE(m_recorder.events, QStringList{QStringLiteral("live 501| for 10001")});
        QCOMPARE(m_session.launchToLiveID(), QStringLiteral("501"));
        // The link carries a launch token, but a user already logged in must not spend it.
        QCOMPARE(requests(QStringLiteral("/desktop/v1/launchlogin")), 0);
    }

    void anotherUsersLinkAsksFirst()
    {
        setLoggedIn(QStringLiteral("10001"));
        // The token is valid from the start, so the zero logins below come from the question being
        // declined, not from a bad token.
        giveLaunchToken(QStringLiteral("lt-other"), QStringLiteral("10002"));
        VLMWebLaunch launch(m_recorder, m_session);
        launch.handleURLEvent(link(QStringLiteral("10002"), QStringLiteral("lt-other")));
        WAIT_COMPARE(m_recorder.events.size(), 1);
        QVERIFY(m_recorder.events.first().startsWith(QLatin1String("alert ")));
        TestSupport::quietWindow(200);
        QCOMPARE(requests(QStringLiteral("/desktop/v1/launchlogin")), 0);

        m_recorder.events.clear();
        // Button 1 accepts the switch; the 0 set by init() declined it.
        m_recorder.answer = 1;
        launch.handleURLEvent(link(QStringLiteral("10002"), QStringLiteral("lt-other")));
        // The old account's windows go; the new user is loaded before the home window and the live.
        WAIT_COMPARE(m_recorder.events.size(), 4);
        // The first event is the question again; its wording is left out of the comparison.
        QCOMPARE(m_recorder.events.mid(1), (QStringList{"close home", "home", "live 501| for 10002"}));
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10002")));
    }

    void storedUserRefreshesTheSession()
    {
        setLoggedIn(QString());
        UserDefaults::standard().setValue(QStringLiteral("user_id"), QStringLiteral("10003"));
        m_session.setRefreshtoken(m_standin.issueTokens(QStringLiteral("10003")).refresh);
        VLMWebLaunch launch(m_recorder, m_session);
        launch.handleURLEvent(link(QStringLiteral("10003")));
        WAIT_COMPARE(m_recorder.events, (QStringList{"home", "live 501| for 10003"}));
        QCOMPARE(requests(QStringLiteral("/api/v1/refreshtoken")), 1);
        QCOMPARE(requests(QStringLiteral("/desktop/v1/launchlogin")), 0);
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10003")));
    }

    void otherUsersLinkLogsInWithItsToken_data()
    {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("uasid");
        QTest::newRow("another user") << "10003"
                                      << "10004";
        // Stored and linked ids are both empty and therefore equal, yet this must not count as the
        // same user: the launch token logs in 10004 and no refresh is tried.
        QTest::newRow("empty ids after a log-out") << ""
                                                   << "";
    }
    void otherUsersLinkLogsInWithItsToken()
    {
        QFETCH(QString, storedUser);
        QFETCH(QString, uasid);
        setLoggedIn(QString());
        UserDefaults::standard().setValue(QStringLiteral("user_id"), storedUser);
        // Given anew for each row, so the second does not depend on what the first did with the
        // token.
        giveLaunchToken(QStringLiteral("lt-4"), QStringLiteral("10004"));
        auto *login = new VLMLoginWindowController(m_session);
        // Shown first, so that the later check proves the launch hid it.
        login->show();
        m_recorder.login = login;
        VLMWebLaunch launch(m_recorder, m_session);
        launch.handleURLEvent(link(uasid, QStringLiteral("lt-4")));
        WAIT_COMPARE(m_recorder.events, (QStringList{"home", "live 501| for 10004"}));
        QVERIFY(!login->isVisible());
        delete login;
        QCOMPARE(requests(QStringLiteral("/api/v1/refreshtoken")), 0);
        QCOMPARE(m_standin.userForAccessToken(m_session.getAccesstoken()), std::optional(QStringLiteral("10004")));
    }

    void failedLoginsShowTheErrorThenTheLoginWindow()
    {
        setLoggedIn(QString());
        UserDefaults::standard().setValue(QStringLiteral("user_id"), QStringLiteral("10003"));
        // One object handles all three links, so each failure must leave it ready for the next.
        VLMWebLaunch launch(m_recorder, m_session);
        // A used or unknown launch token.
        launch.handleURLEvent(link(QStringLiteral("10004"), QStringLiteral("lt-unknown")));
        WAIT_COMPARE(m_recorder.events, (QStringList{QStringLiteral("alert 登录链接已失效"), QStringLiteral("login")}));
        // A stored session that cannot be refreshed.
        m_recorder.events.clear();
        // The link below names the stored user 10003, so this refused refresh token is what fails,
        // not the launch token.
        m_session.setRefreshtoken(QStringLiteral("rt-revoked"));
        launch.handleURLEvent(link(QStringLiteral("10003")));
        WAIT_COMPARE(m_recorder.events, (QStringList{QStringLiteral("alert 请重新登录"), QStringLiteral("login")}));
        // The login went through but the user's details cannot be loaded: no home window and no live.
        m_recorder.events.clear();
        giveLaunchToken(QStringLiteral("lt-5"), QStringLiteral("10004"));
        // The launch token is valid, so the login passes and only the request for the user's
        // details fails. The server's own text then has to reach the alert.
        m_standin.http().addFault(QStringLiteral("/api/v1/userview"),
                                  standin::Fault::apiError(500, QStringLiteral("服务繁忙")));
        launch.handleURLEvent(link(QStringLiteral("10004"), QStringLiteral("lt-5")));
        WAIT_COMPARE(m_recorder.events, (QStringList{QStringLiteral("alert 服务繁忙"), QStringLiteral("login")}));
        // A login without its user's details must not leave anyone logged in.
        QVERIFY(!m_session.usermodel());
    }
};

QTEST_MAIN(TestWebLaunch)
#include "tst_weblaunch.moc"
