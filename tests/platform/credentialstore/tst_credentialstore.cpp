// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "TestWaits.h"
#include "platform/CredentialStore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qt6keychain/keychain.h>

namespace {
// Loads keys into a store and waits for the load to finish.
bool loadAndWait(CredentialStore &store, const QStringList &keys)
{
    bool done = false;
    store.load(keys, [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs());
}
} // namespace

class TestCredentialStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        CredentialStore probe;
        probe.write(QStringLiteral("probe"), QStringLiteral("x"));
        QVERIFY(probe.waitForPendingJobs(TestSupport::timeoutMs()));
        if (!probe.isAvailable()) {
            if (qEnvironmentVariableIsSet("VELMORA_REQUIRE_KEYRING"))
                QFAIL("no Secret Service although the test runs with a keyring");
            QSKIP("no Secret Service in this environment");
        }
        probe.remove(QStringLiteral("probe"));
        QVERIFY(probe.waitForPendingJobs(TestSupport::timeoutMs()));
    }

    void serviceNameInTestMode() { QCOMPARE(CredentialStore::defaultServiceName(), QStringLiteral("velmora-test")); }

    void writeReloadDelete_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("tok-123.abc");
        QTest::newRow("non-ASCII") << QStringLiteral("令牌-ü");
        QTest::newRow("empty") << QString(QLatin1String(""));
    }
    void writeReloadDelete()
    {
        QFETCH(QString, value);
        const QString key = QStringLiteral("item-") + QTest::currentDataTag();
        {
            CredentialStore store;
            bool stored = false;
            store.write(key, value, [&stored](bool ok) { stored = ok; });
            // The in-memory copy answers at once, before the store has the item.
            QCOMPARE(store.value(key), std::optional<QString>(value));
            QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
            QVERIFY(stored);
        }
        {
            // A new store object (as in a new run) sees the item only after loading.
            CredentialStore reloaded;
            QVERIFY(!reloaded.value(key));
            QVERIFY(loadAndWait(reloaded, {key}));
            QVERIFY(reloaded.value(key));
            QCOMPARE(*reloaded.value(key), value);
            QVERIFY(!reloaded.value(key)->isNull());

            reloaded.remove(key);
            QVERIFY(!reloaded.value(key));
            QVERIFY(reloaded.waitForPendingJobs(TestSupport::timeoutMs()));
        }
        CredentialStore afterDelete;
        QVERIFY(loadAndWait(afterDelete, {key}));
        QVERIFY(!afterDelete.value(key));
        QVERIFY(afterDelete.isAvailable()); // a missing item is not a failure of the store
    }

    void itemsAreKeptUnderTheService()
    {
        CredentialStore store;
        store.write(QStringLiteral("svc"), QStringLiteral("v"));
        QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
        CredentialStore other(QStringLiteral("velmora-other"));
        QVERIFY(loadAndWait(other, {QStringLiteral("svc")}));
        QVERIFY(!other.value(QStringLiteral("svc")));

        // Read directly through the keychain: the item is there under the store's service name.
        QKeychain::ReadPasswordJob job(CredentialStore::defaultServiceName());
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("svc"));
        QSignalSpy finished(&job, &QKeychain::Job::finished);
        job.start();
        QVERIFY(finished.wait(TestSupport::timeoutMs()));
        QCOMPARE(job.error(), QKeychain::NoError);
        QCOMPARE(job.textData(), QStringLiteral("v"));
    }

    void changeDuringLoadWins()
    {
        const QString key = QStringLiteral("race");
        {
            CredentialStore store;
            store.write(key, QStringLiteral("old"));
            QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
        }
        CredentialStore store;
        bool done = false;
        store.load({key}, [&done] { done = true; });
        store.write(key, QStringLiteral("new")); // set before the read has answered
        QVERIFY(QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs()));
        QCOMPARE(store.value(key), std::optional<QString>(QStringLiteral("new")));
        QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
    }

    void emptyLoadCompletesLater()
    {
        CredentialStore store;
        bool done = false;
        store.load({}, [&done] { done = true; });
        QVERIFY(!done); // never before load() returns
        QVERIFY(QTest::qWaitFor([&done] { return done; }, TestSupport::timeoutMs()));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
