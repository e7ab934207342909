// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Without any credential store the secrets stay in memory: one warning, no file with a secret anywhere.
#include "TestWaits.h"
#include "platform/CredentialStore.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kSecret = QStringLiteral("secret-token-5f2c");
} // namespace

class TestCredentialStoreWithoutBackend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // No session bus and no display: the Secret Service cannot be reached. Every place a fallback could write
        // to lies in the temporary folder.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.filePath(QStringLiteral("no-bus")).toUtf8());
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("HOME", m_home.path().toUtf8());
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(var, m_home.filePath(QString::fromLatin1(var)).toUtf8());
    }

    void secretsStayInMemory()
    {
        CredentialStore store(QStringLiteral("velmora-nobackend"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store cannot be used")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        store.write(QStringLiteral("Accesstoken"), kSecret);
        QVERIFY(store.waitForPendingJobs(TestSupport::timeoutMs()));
        QVERIFY(!store.isAvailable());
        bool stored = true;
        store.write(QStringLiteral("Refreshtoken"), kSecret + QLatin1Char('2'), [&stored](bool ok) { stored = ok; });
        QVERIFY(QTest::qWaitFor([&stored] { return !stored; }, TestSupport::timeoutMs()));
        bool loaded = false;
        store.load({QStringLiteral("Accesstoken")}, [&loaded] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&loaded] { return loaded; }, TestSupport::timeoutMs()));

        // The values are still there for this run ...
        QCOMPARE(store.value(QStringLiteral("Accesstoken")), std::optional<QString>(kSecret));
        QCOMPARE(store.value(QStringLiteral("Refreshtoken")), std::optional<QString>(kSecret + QLatin1Char('2')));

        // ... and nowhere on disk.
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(kSecret.toUtf8()), qPrintable(file.fileName()));
        }
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestCredentialStoreWithoutBackend)
#include "tst_credentialstore_nobackend.moc"
