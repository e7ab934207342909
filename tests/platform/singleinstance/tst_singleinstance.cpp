// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The single-instance hand-over over a real local socket: where the socket lives, who may use it, how links travel
// and when a hand-over counts. The second start runs on a thread of its own, as it blocks like the real one does.
#include "TestWaits.h"
#include "platform/app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("velmora-test");

// A second start handing over `links`, run off the main thread so that the running client can answer.
std::future<SingleInstance::Forward> secondStart(const QStringList &links)
{
    return std::async(std::launch::async,
                      [links] { return SingleInstance(kKey).forwardToRunning(links, TestSupport::timeoutMs()); });
}

SingleInstance::Forward waitFor(std::future<SingleInstance::Forward> &result)
{
    if (!QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                         TestSupport::timeoutMs()))
        qFatal("the second start did not finish");
    return result.get();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void socketLivesInThePrivateRuntimeFolder()
    {
        // The user's name plays no part: the folder is the user's own.
        qunsetenv("USER");
        qunsetenv("LOGNAME");
        SingleInstance running(kKey);
        QCOMPARE(QFileInfo(running.serverName()).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
        QVERIFY(running.listen());

        // A runtime folder others may enter is never used.
        const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(m_runtime.path(), privateMode | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString elsewhere = SingleInstance(QStringLiteral("velmora-other")).serverName();
        QVERIFY(QFile::setPermissions(m_runtime.path(), privateMode));
        QVERIFY(!elsewhere.startsWith(m_runtime.path()));
        if (!elsewhere.isEmpty()) {
            struct stat info { };
            QCOMPARE(::stat(QFile::encodeName(QFileInfo(elsewhere).absolutePath()).constData(), &info), 0);
            QCOMPARE(info.st_mode & 077, 0u);
            QCOMPARE(info.st_uid, ::geteuid());
        }
    }

    void linksArriveWholeAndAreAnswered_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("reopen");
        const QString withNewline = QStringLiteral("velmora://live?id=1&note=a%0A\nvelmora://login?token=stolen");
        QTest::newRow("two links") << QStringList{"velmora://live?id=1", "velmora://live?id=2"}
                                   << QStringList{"velmora://live?id=1", "velmora://live?id=2"}
                                   << int(SingleInstance::Forward::HandedOver) << false;
        // A newline inside a link does not make a second link.
        QTest::newRow("newline inside") << QStringList{withNewline} << QStringList{}
                                        << int(SingleInstance::Forward::Refused) << false;
        // A start without a link asks the running client for its windows.
        QTest::newRow("no links") << QStringList{} << QStringList{} << int(SingleInstance::Forward::HandedOver) << true;
        QTest::newRow("not a link") << QStringList{"velmora://live?id=1", "just words"}
                                    << QStringList{"velmora://live?id=1"} << int(SingleInstance::Forward::Refused)
                                    << false;
        QTest::newRow("too long") << QStringList{"velmora://x?" + QString(SingleInstance::kMaxLinkBytes, 'a')}
                                  << QStringList{} << int(SingleInstance::Forward::Refused) << false;
    }
    void linksArriveWholeAndAreAnswered()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, received);
        QFETCH(int, result);
        QFETCH(bool, reopen);
        SingleInstance running(kKey);
        QVERIFY(running.listen());
        QSignalSpy spy(&running, &SingleInstance::linkReceived);
        QSignalSpy reopened(&running, &SingleInstance::reopenRequested);
        auto forwarded = secondStart(links);
        QCOMPARE(int(waitFor(forwarded)), result);
        TestSupport::quietWindow(50);
        QStringList got;
        for (const auto &args : spy)
            got.append(args.first().toString());
        QCOMPARE(got, received);
        WAIT_COMPARE(reopened.size(), reopen ? 1 : 0); // asked for once the sender has closed
    }

    void withoutRunningClientNothingIsHandedOver()
    {
        {
            SingleInstance gone(kKey);
            QVERIFY(gone.listen());
        }
        auto forwarded = secondStart({QStringLiteral("velmora://live?id=1")});
        QCOMPARE(waitFor(forwarded), SingleInstance::Forward::NotRunning);
        // A stale socket file is replaced by the next running client.
        SingleInstance next(kKey);
        QVERIFY(next.listen());
    }

    void silentConnectionIsClosed()
    {
        SingleInstance running(kKey);
        running.setHandOverTimeout(200);
        QVERIFY(running.listen());
        QLocalSocket silent;
        silent.connectToServer(running.serverName());
        WAIT_COMPARE(silent.state(), QLocalSocket::ConnectedState);
        WAIT_COMPARE(silent.state(), QLocalSocket::UnconnectedState);
    }

    void socketOfAnotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("giving the socket to another user needs root");
        SingleInstance running(kKey);
        QVERIFY(running.listen());
        QSignalSpy spy(&running, &SingleInstance::linkReceived);
        QCOMPARE(::chown(QFile::encodeName(running.serverName()).constData(), 65534, 65534), 0);
        auto forwarded = secondStart({QStringLiteral("velmora://login?token=secret")});
        QCOMPARE(waitFor(forwarded), SingleInstance::Forward::NotRunning);
        TestSupport::quietWindow(50);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
