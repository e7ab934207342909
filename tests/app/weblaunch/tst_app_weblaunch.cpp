// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The web launch through the whole application: a link that starts the client is handled before the start sequence
// picks a window, and a link handed to the running client by a second start opens its live too.
#include "app/AppRoot.h"
#include "platform/app/SingleInstance.h"

#include "RecordingAlerts.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace {

const QString kKey = QStringLiteral("velmora-weblaunch-test");

} // namespace

class TestAppWebLaunch : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;
    TestSupport::RecordingAlerts m_alerts;
    QTemporaryDir m_runtime;

    QString link(const QString &token, const QString &liveId)
    {
        QJsonObject tokens = m_standin.data().value(QStringLiteral("launch_tokens")).toObject();
        tokens.insert(token, QStringLiteral("10001"));
        m_standin.data().insert(QStringLiteral("launch_tokens"), tokens);
        return QStringLiteral("velmora://?type=live&id=%1&launch_token=%2&token_expire=1893456000&uasid=10001")
            .arg(liveId, token);
    }
    bool liveAsked(const QString &liveId)
    {
        for (const standin::Request &r : m_standin.http().requestsFor(QStringLiteral("/api/v1/videodetail")))
            if (r.param(QStringLiteral("video_id")) == liveId)
                return true;
        return false;
    }

private slots:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(TestSupport::startStandin(m_standin));
        AppSettings::setValue(AppSettings::kStoreLookupUrl, m_standin.baseUrl() + QStringLiteral("/store/lookup"));
        m_standin.http().route(QStringLiteral("/store/lookup"), [](const standin::Request &) {
            return standin::Reply::json({{QStringLiteral("results"), QJsonArray()}});
        });
        m_standin.http().route(QStringLiteral("/api/v1/app/"), [](const standin::Request &) {
            return standin::Standin::ok(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.3.0")}});
        });
    }

    void linkStartsTheClientAndReachesItWhileRunning()
    {
        AppRoot root;
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        AppDelegate &delegate = root.delegate();
        QSignalSpy choice(&delegate, &AppDelegate::startChoiceMade);

        // The start: the link comes before the start sequence chooses its window, as main() passes it.
        SingleInstance instance(kKey);
        QCOMPARE(instance.forwardToRunning({}), SingleInstance::Forward::NotRunning);
        QVERIFY(instance.listen());
        connect(&instance, &SingleInstance::linkReceived, &delegate, &AppDelegate::handleURLEvent);
        delegate.applicationWillFinishLaunching();
        delegate.handleURLEvent(link(QStringLiteral("lt-start"), QStringLiteral("990001")));
        delegate.applicationDidFinishLaunching();
        WAIT_COMPARE(choice.size(), 1);
        QCOMPARE(choice.first().first().toString(), QStringLiteral("web-launch"));
        WAIT_VERIFY(liveAsked(QStringLiteral("990001")));
        QVERIFY(root.homeWindow());
        QVERIFY(!root.loginWindowController());
        QCOMPARE(m_standin.userForAccessToken(PZSingleton::getInstance()->getAccesstoken()),
                 std::optional(QStringLiteral("10001")));

        // A second start hands its link to this client and ends.
        const QString second = link(QStringLiteral("lt-second"), QStringLiteral("990002"));
        auto handedOver = std::async(std::launch::async, [second] {
            return SingleInstance(kKey).forwardToRunning({second}, TestSupport::timeoutMs());
        });
        QVERIFY(
            QTest::qWaitFor([&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                            TestSupport::timeoutMs()));
        QCOMPARE(handedOver.get(), SingleInstance::Forward::HandedOver);
        WAIT_VERIFY(liveAsked(QStringLiteral("990002")));
    }
};

QTEST_MAIN(TestAppWebLaunch)
#include "tst_app_weblaunch.moc"
