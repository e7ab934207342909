// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "TestWaits.h"
#include "platform/CredentialStore.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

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

        // Read from outside the client, as another program would: the item is there under the store's service name.
        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("lookup"), QStringLiteral("server"), CredentialStore::defaultServiceName(),
                      QStringLiteral("user"), QStringLiteral("svc")});
        QVERIFY(lookup.waitForFinished(TestSupport::timeoutMs()));
        QCOMPARE(lookup.exitCode(), 0);
        QCOMPARE(lookup.readAllStandardOutput(), QByteArray("v"));
    }

    // The store's work runs on a thread of its own; its answers come on the thread that made the store, and a store
    // that goes while a change is on its way hears nothing more of it (the change still lands).
    void answersComeOnTheStoresThread()
    {
        const QString key = QStringLiteral("thread");
        QThread *answeredOn = nullptr;
        {
            CredentialStore store;
            store.write(key, QStringLiteral("one"), [&answeredOn](bool) { answeredOn = QThread::currentThread(); });
            QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
        }
        QCOMPARE(answeredOn, QThread::currentThread());

        bool called = false;
        {
            CredentialStore store;
            store.write(key, QStringLiteral("two"), [&called](bool) { called = true; });
        }
        // Jobs run in the order they were started, so a read started now finds the change of the store that went.
        CredentialStore reader;
        QVERIFY(loadAndWait(reader, {key}));
        QCOMPARE(reader.value(key), std::optional<QString>(QStringLiteral("two")));
        QVERIFY(!called);
        reader.remove(key);
        QVERIFY(reader.waitForPendingJobs(TestSupport::timeoutMs()));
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
