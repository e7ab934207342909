// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The tip panel against the stand-in: presets and the own amount replace each other, only a positive whole own
// amount is sent, a paid tip lowers the balance and closes the panel, a refused one keeps both.
#include "interaction/tips/VLMDaShangViewController.h"

#include "core/api/NQAPIClient.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinLives.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr char kViewer[] = "10005";
const QString kAskAmount = QStringLiteral("请选择或输入您要打赏的V币");

} // namespace

class TstTips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_demo = m_standin.data();
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        NQAPIClient::sharedInstance()->setSession(&m_session);
    }

    void cleanupTestCase() { NQAPIClient::sharedInstance()->setSession(nullptr); }

    void init()
    {
        m_standin.data() = m_demo;
        m_standin.http().clearRequests();
        m_alerts.texts.clear();
        TestSupport::signInAs(m_standin, m_session, QLatin1String(kViewer));
        TestSupport::setUserField(m_standin, QLatin1String(kViewer), QStringLiteral("score"), QStringLiteral("120"));
        UserModel user = *m_session.usermodel();
        user.score = QStringLiteral("120");
        m_session.setUsermodel(user);
        m_console.resize(800, 600);
        m_panel.setLiveID(QStringLiteral("501"));
        m_panel.showIn(&m_console);
    }

    void cleanup() { m_panel.btnCloseHandler(); }

    void ownAmountMustBeAPositiveWholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "" when refused here
        QTest::newRow("whole") << "7"
                               << "7";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("negative") << "-5"
                                  << "";
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("fraction") << "1.5"
                                  << "";
        QTest::newRow("too long") << "1234567890"
                                  << "";
    }

    void ownAmountMustBeAPositiveWholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        m_panel.amountField()->setText(typed);
        QCOMPARE(VLMDaShangViewController::ownAmount(typed).value_or(QString()), sent);
        m_panel.btnEnterHandler();
        if (sent.isEmpty()) {
            QCOMPARE(m_alerts.last(), kAskAmount);
            TestSupport::quietWindow(50);
            QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v1/videoreward")).isEmpty());
        } else {
            // Paid once the answer is in: the panel closes. Until then it sends no other tip, so the next case
            // starts only after it.
            WAIT_VERIFY(m_panel.isHidden());
            QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videoreward")).size(), 1);
            QCOMPARE(lastScore(), sent);
        }
    }

    void presetsAndOwnAmountReplaceEachOther()
    {
        QCOMPARE(m_panel.tbLabel()->text(), QStringLiteral("你还目前还有120 V币"));
        // 10 chosen, then 7 typed: 7 goes.
        m_panel.presetButton(10)->click();
        QCOMPARE(m_panel.tbValaue(), QStringLiteral("10"));
        QTest::keyClicks(m_panel.amountField(), QStringLiteral("7"));
        QVERIFY(!m_panel.presetButton(10)->isChecked());
        QCOMPARE(m_panel.tbValaue(), QString());
        // 7 typed, then 5 and 50 chosen: the field empties and only the last preset stays on.
        m_panel.presetButton(5)->click();
        m_panel.presetButton(50)->click();
        QCOMPARE(m_panel.amountField()->text(), QString());
        QVERIFY(!m_panel.presetButton(5)->isChecked() && m_panel.presetButton(50)->isChecked());
        // Clicking the chosen preset again leaves nothing chosen.
        m_panel.presetButton(50)->click();
        QCOMPARE(m_panel.tbValaue(), QString());
        m_panel.btnEnterHandler();
        QCOMPARE(m_alerts.last(), kAskAmount);

        // A paid tip: the balance goes down, the panel closes over a success message, and shows the new balance
        // when it is opened again.
        m_panel.presetButton(50)->click();
        m_panel.btnEnterHandler();
        m_panel.btnEnterHandler(); // a second press while sending sends nothing more
        WAIT_VERIFY(m_panel.isHidden());
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/videoreward")).size(), 1);
        QCOMPARE(m_standin.http()
                     .requestsFor(QStringLiteral("/api/v1/videoreward"))
                     .first()
                     .param(QStringLiteral("live_id")),
                 QStringLiteral("501"));
        QCOMPARE(m_session.usermodel()->score, QStringLiteral("70"));
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("打赏成功"));
        QCOMPARE(HNQProgressHUD::shared()->parentWidget(), &m_console);
        QCOMPARE(m_panel.tbValaue(), QString());
        m_panel.showIn(&m_console);
        QCOMPARE(m_panel.tbLabel()->text(), QStringLiteral("你还目前还有70 V币"));
        QVERIFY(!m_panel.presetButton(50)->isChecked());
    }

    void refusedTipKeepsPanelAndBalance()
    {
        // The stand-in holds 120 for this viewer; 500 is refused there.
        m_panel.amountField()->setText(QStringLiteral("500"));
        m_panel.btnEnterHandler();
        WAIT_COMPARE(m_alerts.last(), QStringLiteral("V币余额不足"));
        QVERIFY(!m_panel.isHidden());
        QCOMPARE(m_session.usermodel()->score, QStringLiteral("120"));
        // Corrected, it goes as corrected.
        m_panel.amountField()->setText(QStringLiteral("20"));
        m_panel.btnEnterHandler();
        WAIT_VERIFY(m_panel.isHidden());
        QCOMPARE(lastScore(), QStringLiteral("20"));
        QCOMPARE(m_session.usermodel()->score, QStringLiteral("100"));
    }

private:
    QString lastScore()
    {
        return m_standin.http()
            .requestsFor(QStringLiteral("/api/v1/videoreward"))
            .last()
            .param(QStringLiteral("score"));
    }

    standin::Standin m_standin;
    QJsonObject m_demo;
    TestSupport::RecordingAlerts m_alerts;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    QWidget m_console;
    VLMDaShangViewController m_panel{m_session};
};

QTEST_MAIN(TstTips)
#include "tst_tips.moc"
