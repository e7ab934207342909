// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The share sheet and the e-mail invitations against the stand-in: the address and its QR picture, the picture
// written to the desktop (and a failed write said as such), the copy, the address checks and the send.
#include "interaction/sharing/VLMEmailInviteViewController.h"
#include "interaction/sharing/VLMLiveShareViewController.h"

#include "core/api/NQAPIClient.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"

#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

LiveDetailModel liveWithId(const QString &id)
{
    LiveDetailModel live;
    live.video._id = id;
    return live;
}

} // namespace

class TstSharing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10005"));
        NQAPIClient::sharedInstance()->setSession(&m_session);
        m_desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QVERIFY(m_desktop.startsWith(QDir::homePath()));
    }

    void init()
    {
        m_alerts.texts.clear();
        m_standin.http().clearRequests();
        m_standin.http().clearFaults();
        QDir(m_desktop).removeRecursively();
    }

    void addressQrAndCopy()
    {
        AppSettings::setValue(AppSettings::kWebSite, QStringLiteral("https://www.example.org"));
        QWidget console;
        QPointer<VLMLiveShareViewController> sheet =
            VLMLiveShareViewController::present(&console, liveWithId(QStringLiteral("123")));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowTitle(), QStringLiteral("直播分享"));
        QCOMPARE(sheet->shardURL(), QStringLiteral("https://www.example.org/live/123"));
        QCOMPARE(sheet->urlLabel()->text(), sheet->shardURL());
        QCOMPARE(sheet->qrImage().size(), QSize(180, 180));
        QCOMPARE(VLMLiveShareViewController::shareUrlFor(QStringLiteral("https://w.example/"), QStringLiteral("a/b")),
                 QStringLiteral("https://w.example/live/a%2Fb"));

        sheet->cpurlBtn()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), sheet->shardURL());
        QCOMPARE(sheet->cpurlBtn()->text(), QStringLiteral("已复制到剪贴板"));
        QVERIFY(!sheet->cpurlBtn()->isEnabled());

        // The invitation sheet opens over the share sheet for the same live.
        sheet->emaiInvite();
        auto *invite = sheet->findChild<VLMEmailInviteViewController *>();
        QVERIFY(invite && invite->isVisible());
        QCOMPARE(invite->windowTitle(), QStringLiteral("邮件分享"));
        sheet->close();
        WAIT_VERIFY(!sheet);
        TestSupport::pointClientAt(m_standin);
    }

    void pictureGoesToTheDesktop()
    {
        VLMLiveShareViewController sheet;
        sheet.setLiveInfo(liveWithId(QStringLiteral("123")));
        sheet.saveToDesktop();
        sheet.saveToDesktop(); // replaces the first
        QCOMPARE(m_alerts.texts, QStringList(2, QStringLiteral("图片已保存到桌面")));
        QCOMPARE(QDir(m_desktop).entryList(QDir::Files | QDir::Hidden), QStringList{"123.png"});
        QImageReader png(QDir(m_desktop).filePath(QStringLiteral("123.png")));
        QCOMPARE(png.format(), QByteArray("png"));
        QCOMPARE(png.size(), QSize(180, 180));
    }

    void failedOrRefusedWriteIsSaid_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("blockWithFolder");
        QTest::newRow("write fails") << "123" << true;
        QTest::newRow("id climbs out") << "../../etc/x" << false;
        QTest::newRow("id is a path") << "/tmp/x" << false;
        QTest::newRow("no id") << "" << false;
    }

    void failedOrRefusedWriteIsSaid()
    {
        QFETCH(QString, id);
        QFETCH(bool, blockWithFolder);
        // A folder where the picture should go makes the write fail.
        if (blockWithFolder)
            QVERIFY(QDir().mkpath(QDir(m_desktop).filePath(id + QStringLiteral(".png"))));
        VLMLiveShareViewController sheet;
        sheet.setLiveInfo(liveWithId(id));
        sheet.saveToDesktop();
        QCOMPARE(m_alerts.texts.size(), 1);
        QVERIFY(m_alerts.last().startsWith(QStringLiteral("图片保存失败")));
        QCOMPARE(QDir(m_desktop).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.png")));
    }

    void invitationAddressChecks_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("alert"); // of the last one typed; "" when it was added
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QStringList{""} << "请输入邮件地址" << 0;
        QTest::newRow("no address") << QStringList{"abc"} << "请输入正确的邮件地址" << 0;
        QTest::newRow("twice") << QStringList{"a@b.com", "a@b.com"} << "您已经添加过该邮箱地址" << 1;
        QTest::newRow("other case") << QStringList{"a@b.com", "A@b.com"} << "" << 2;
        QTest::newRow("three") << QStringList{"a@b.com", "c@d.org", "e@f.cn"} << "" << 3;
    }

    void invitationAddressChecks()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, alert);
        QFETCH(int, count);
        VLMEmailInviteViewController sheet;
        for (const QString &address : typed) {
            sheet.addInviteTF()->setText(address);
            sheet.addInviteHandler();
        }
        QCOMPARE(m_alerts.last(), alert);
        QCOMPARE(sheet.dataAry().size(), count);
        // A refused address stays in the field; an added one leaves it.
        QCOMPARE(sheet.addInviteTF()->text(), alert.isEmpty() ? QString() : typed.last());
        if (count)
            QCOMPARE(sheet.countLabel()->text(), QStringLiteral("已选择 %1 人").arg(count));
    }

    // Return in the field adds the typed address and nothing else: the sheet's buttons do not fire on the emptied
    // field ("请输入邮件地址"), and an empty field gives its one alert.
    void returnInTheFieldOnlyAdds()
    {
        VLMEmailInviteViewController sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.addInviteTF()->setFocus();
        m_alerts.texts.clear();
        QTest::keyClicks(sheet.addInviteTF(), QStringLiteral("a@b.com"));
        QTest::keyClick(sheet.addInviteTF(), Qt::Key_Return);
        QCOMPARE(sheet.dataAry(), QStringList{QStringLiteral("a@b.com")});
        QCOMPARE(m_alerts.texts, QStringList());
        QTest::keyClicks(sheet.addInviteTF(), QStringLiteral("c@d.org"));
        QTest::keyClick(sheet.addInviteTF(), Qt::Key_Enter);
        QCOMPARE(sheet.dataAry().size(), 2);
        QCOMPARE(m_alerts.texts, QStringList());
        QTest::keyClick(sheet.addInviteTF(), Qt::Key_Return);
        QCOMPARE(m_alerts.texts, QStringList{QStringLiteral("请输入邮件地址")});
        QCOMPARE(sheet.dataAry().size(), 2);
    }

    void invitationsAreSentOnce()
    {
        VLMEmailInviteViewController sheet;
        sheet.setLiveInfo(liveWithId(QStringLiteral("501")));
        int closed = 0;
        sheet.setDidClose([&closed] { ++closed; });
        sheet.show();
        sheet.sendInviteHandler();
        QCOMPARE(m_alerts.last(), QStringLiteral("请添加发件人"));
        for (const char *address : {"a@b.com", "x@y.org", "c@d.net"}) {
            sheet.addInviteTF()->setText(QLatin1String(address));
            sheet.addInviteHandler();
        }
        sheet.cellAt(1)->deleteBtn()->click();
        QCOMPARE(sheet.countLabel()->text(), QStringLiteral("已选择 2 人"));

        // Refused by the service: said, the list stays for another try.
        m_standin.http().addFault(QStringLiteral("/api/v1/send/intive"),
                                  standin::Fault::apiError(500, QStringLiteral("发送失败")));
        sheet.sendInviteHandler();
        QCOMPARE(sheet.sendBtn()->text(), QStringLiteral("发送中..."));
        QVERIFY(!sheet.sendBtn()->isEnabled());
        WAIT_COMPARE(m_alerts.last(), QStringLiteral("发送失败"));
        QCOMPARE(sheet.sendBtn()->text(), QStringLiteral("发送邀请"));
        QVERIFY(sheet.isVisible());
        QCOMPARE(closed, 0);

        sheet.sendInviteHandler();
        sheet.sendInviteHandler(); // while the first runs: nothing more
        WAIT_COMPARE(closed, 1);
        QVERIFY(!sheet.isVisible());
        const auto sent = m_standin.http().requestsFor(QStringLiteral("/api/v1/send/intive"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().param(QStringLiteral("emailstr")), QStringLiteral("a@b.com,c@d.net"));
        QCOMPARE(sent.last().param(QStringLiteral("intive_id")), QStringLiteral("501"));
        QCOMPARE(sent.last().param(QStringLiteral("intive_way")), QStringLiteral("email"));
        QCOMPARE(sent.last().param(QStringLiteral("substance_type")), QStringLiteral("live"));
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    TestSupport::RecordingAlerts m_alerts;
    QString m_desktop;
};

QTEST_MAIN(TstSharing)
#include "tst_sharing.moc"
