// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Tokens of an earlier installation when no credential store can be reached: the user stays signed in for the run,
// the old copy is not lost, and a new token (or a log-out) replaces it for good.
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/UserSession.h"
#include "platform/CredentialStore.h"
#include "platform/UserDefaults.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSessionWithoutBackend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath(QStringLiteral("no-bus")).toUtf8());
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        TestSupport::useTestSettings();
    }
    void cleanupTestCase() { UserDefaults::standard().clear(); }

    void legacyTokensWithoutStore()
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setValue(QStringLiteral("Accesstoken"), QStringLiteral("legacy-access"));
        defaults.setValue(QStringLiteral("Refreshtoken"), QStringLiteral("legacy-refresh"));
        UserSession signedIn;
        UserSession *session = &signedIn;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store cannot be used")));
        bool done = false;
        session->loadStoredTokens([&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs()));
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
        QVERIFY(!session->credentialStore().isAvailable());

        QCOMPARE(session->getAccesstoken(), QStringLiteral("legacy-access"));
        QCOMPARE(session->getRefreshtoken(), QStringLiteral("legacy-refresh"));
        QVERIFY(defaults.contains(QStringLiteral("Accesstoken"))); // not moved, so not lost

        session->setAccesstoken(QStringLiteral("new-access"));
        session->setRefreshtoken(QString());
        QCOMPARE(session->getAccesstoken(), QStringLiteral("new-access"));
        QCOMPARE(session->getRefreshtoken(), QString(QLatin1String("")));
        QVERIFY(!defaults.contains(QStringLiteral("Accesstoken")));
        QVERIFY(!defaults.contains(QStringLiteral("Refreshtoken")));
        QVERIFY(session->credentialStore().waitForPendingJobs(TestSupport::timeoutMs()));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSessionWithoutBackend)
#include "tst_session_nobackend.moc"
