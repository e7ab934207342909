// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The console's check-in form against the stand-in: asked only for lives that want it, one form at a time over the
// whole console, removed when the form asks.
#include "console/VLMConsoleCheckIn.h"

#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "core/session/PZSingleton.h"

#include <QSignalSpy>
#include <QTest>

class TestConsoleCheckIn : public QObject {
    Q_OBJECT
private:
    standin::Standin m_standin;

    qsizetype queries() { return m_standin.http().requestsFor(QStringLiteral("/api/v2/checkinfo")).size(); }

private slots:

    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        PZSingleton::getInstance()->setAccesstoken(m_standin.issueTokens(QStringLiteral("10005")).access);
    }

    void oneFormAtATime()
    {
        QWidget console;
        console.resize(900, 600);
        console.show();
        VLMConsoleCheckIn checkIn(&console);

        checkIn.roomJoined(QStringLiteral("501"), QStringLiteral("0"));
        TestSupport::quietWindow(200);
        QCOMPARE(queries(), 0);

        checkIn.roomJoined(QStringLiteral("502"), QStringLiteral("1"));
        checkIn.roomJoined(QStringLiteral("502"), QStringLiteral("1")); // a re-join while the query is out
        WAIT_VERIFY(checkIn.checkInfoVC());
        QCOMPARE(queries(), 1);
        QCOMPARE(checkIn.checkInfoVC()->geometry(), console.rect());
        checkIn.roomJoined(QStringLiteral("502"), QStringLiteral("1"));
        TestSupport::quietWindow(200);
        QCOMPARE(queries(), 1);

        QPointer<VLMCheckInfoViewController> form = checkIn.checkInfoVC();
        emit form->checkInfoRemoveFromSuperView();
        QVERIFY(!checkIn.checkInfoVC());
        WAIT_VERIFY(!form);

        // A failed query shows nothing (a log line only).
        m_standin.http().addFault(QStringLiteral("/api/v2/checkinfo"),
                                  standin::Fault::apiError(500, QStringLiteral("x")));
        checkIn.roomJoined(QStringLiteral("502"), QStringLiteral("1"));
        WAIT_COMPARE(queries(), 2);
        TestSupport::quietWindow(200);
        QVERIFY(!checkIn.checkInfoVC());
    }
};

QTEST_MAIN(TestConsoleCheckIn)
#include "tst_console_checkin.moc"
