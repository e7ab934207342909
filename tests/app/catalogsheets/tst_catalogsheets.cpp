// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The catalog sheets the company page's bridge opens, through the composition root: each sheet opens over the page, the
// create-a-live form only after the company's live settings, and every sheet that closes on quit closes when quitting
// is certain.
#include "app/AppRoot.h"
#include "catalog/company/VLMAllLiveController.h"
#include "catalog/company/VLMMyCreatLiveController.h"
#include "catalog/create/VLMCreateLiveViewController.h"
#include "core/session/UserSession.h"

#include "CatalogTestKit.h"
#include "TestWaits.h"

class TstCatalogSheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        CatalogTestKit::logInCompanyHost(m_standin, m_session);
    }

    void sheetsOpenOverThePageAndCloseOnQuit()
    {
        AppRoot root(m_session);
        QWidget page;
        page.resize(400, 700);
        page.show();

        root.catalogSheets().showCompanyLives(&page,
                                              QStringLiteral(R"({"data":{"topmenu":[{"id":1,"title":"心内科"}]}})"));
        root.catalogSheets().showMyCreatedLives(&page);
        root.catalogSheets().showCreateLiveForm(&page, QStringLiteral(R"({"data":{"pushlivetype":2}})"), {});
        QVERIFY(page.findChild<VLMAllLiveController *>());
        QVERIFY(page.findChild<VLMMyCreatLiveController *>());
        QVERIFY(!page.findChild<VLMCreateLiveViewController *>()); // the company settings come first
        WAIT_VERIFY(page.findChild<VLMCreateLiveViewController *>());
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/companyseeting")).size(), 1);

        emit root.delegate().exitVelmora();
        WAIT_VERIFY(!page.findChild<VLMAllLiveController *>());
        WAIT_VERIFY(!page.findChild<VLMMyCreatLiveController *>());
        WAIT_VERIFY(!page.findChild<VLMCreateLiveViewController *>());
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    // The signed-in session handed to the application root.
    UserSession m_session;
};

QTEST_MAIN(TstCatalogSheets)
#include "tst_catalogsheets.moc"
