// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The page value store's file: a flood of changes is written once, quitting writes what is left, and the file is
// private to the user whatever the process's file mask.
#include "TestWaits.h"
#include "platform/PageValueStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

PageValueStore &store()
{
    return PageValueStore::shared();
}

QJsonObject onDisk()
{
    QFile file(PageValueStore::filePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

class TestPageValues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(PageValueStore::filePath());
        store().reload();
    }

    void aFloodIsWrittenOnce()
    {
        const int before = store().writeCount();
        for (int i = 0; i < 2000; ++i)
            QVERIFY(store().setValue(QStringLiteral("k%1").arg(i % 100), i));
        QCOMPARE(store().writeCount(), before); // nothing written while the page floods
        QCOMPARE(store().value(QStringLiteral("k99")), QJsonValue(1999));
        WAIT_COMPARE(store().writeCount(), before + 1);
        TestSupport::quietWindow(PageValueStore::kSaveDelayMs + 100);
        QCOMPARE(store().writeCount(), before + 1);
        QCOMPARE(onDisk().size(), 100);
        QCOMPARE(onDisk().value(QStringLiteral("k0")), QJsonValue(1900));
        // Read again from the file, every value is there.
        store().reload();
        QCOMPARE(store().value(QStringLiteral("k42")), QJsonValue(1942));
    }

    void quittingWritesWhatIsLeft()
    {
        const int before = store().writeCount();
        QVERIFY(store().setValue(QStringLiteral("last"), QStringLiteral("before quitting")));
        // The application quits before the delay is over.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QCOMPARE(store().writeCount(), before + 1);
        QCOMPARE(onDisk().value(QStringLiteral("last")), QJsonValue(QStringLiteral("before quitting")));
    }

    void theFileIsPrivate()
    {
        // A file of an earlier version, readable by all, and a process that masks nothing.
        QFile::setPermissions(PageValueStore::filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const mode_t mask = ::umask(0);
        QVERIFY(store().setValue(QStringLiteral("secretish"), 1));
        QVERIFY(store().flush());
        ::umask(mask);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(PageValueStore::filePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        // Nothing is left beside it.
        const QFileInfo file(PageValueStore::filePath());
        QCOMPARE(file.dir().entryList(QDir::Files), QStringList{file.fileName()});
    }
};

QTEST_MAIN(TestPageValues)
#include "tst_pagevalues.moc"
