// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The live lists against the stand-in: rules, loading, failures, clicks, the home window's entry points and the
// tab item.
#include "catalog/home/VLMHomePages.h"
#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "catalog/home/VLMLiveListViewController.h"
#include "catalog/lists/VLMLiveListItemDelegate.h"
#include "catalog/lists/VLMLiveListModel.h"
#include "catalog/lists/VLMLiveListNowViewController.h"
#include "catalog/lists/VLMLiveListRules.h"
#include "catalog/lists/VLMLiveListTabs.h"
#include "catalog/menu/VLMTopMenuItem.h"
#include "core/api/NQAPIClient.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/ui/QDNumberField.h"

#include "LaunchRecorder.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"
#include "platform/UserDefaults.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

using namespace VLMLiveListRules;

namespace {

struct RecordingDelegate : VLMLiveListNowViewControllerDelegate {
    QStringList clicked;
    int loads = 0;
    void cellClickWithMode(const VLMLiveListCellModel &entry) override { clicked << entry.effectiveId(); }
    void dataDidLoadComplete() override { ++loads; }
};

QStringList ids(const QList<VLMLiveListCellModel> &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.effectiveId();
    return out;
}

} // namespace

class TstLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        TestSupport::signInAs(m_standin, m_session, QStringLiteral("10001"));
        NQAPIClient::sharedInstance()->setSession(&m_session);
    }
    void init() { m_standin.http().clearFaults(); }

    void refreshFollowsTheSelectedTabLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("status");
        QTest::newRow("on-air label") << QStringLiteral("正在直播") << 2;
        QTest::newRow("upcoming label") << QStringLiteral("即将开始") << 1;
        QTest::newRow("near miss with a space") << QStringLiteral("正在直播 ") << 1;
        QTest::newRow("empty") << QString() << 1;
    }
    void refreshFollowsTheSelectedTabLabel()
    {
        QFETCH(QString, label);
        QFETCH(int, status);
        QCOMPARE(refreshStatusForSelectedTab(label), status);
    }

    void replyRowsAndRowMarks()
    {
        const auto rows = entriesFromReply(QJsonObject{
            {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                                            {QStringLiteral("isadmin"), 1},
                                                            {QStringLiteral("live_status"), QStringLiteral("1")}},
                                                QJsonObject{{QStringLiteral("live_id"), QStringLiteral("8")},
                                                            {QStringLiteral("live_status"), 2}}}}});
        QCOMPARE(ids(rows), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        QVERIFY(hostTagVisible(rows[0]) && upcomingMaskVisible(rows[0]));
        QVERIFY(!hostTagVisible(rows[1]) && !upcomingMaskVisible(rows[1]));
        QVERIFY(entriesFromReply(QJsonObject{}).isEmpty());
        QVERIFY(entriesFromReply(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}).isEmpty());

        // The model gives each row what the rules say; the delegate draws the tag and the mask only where asked.
        VLMLiveListModel model(m_session);
        model.setEntries(rows);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data(VLMLiveListModel::IdRole).toString(), QStringLiteral("7"));
        QVERIFY(model.index(0).data(VLMLiveListModel::HostTagRole).toBool());
        QVERIFY(model.index(0).data(VLMLiveListModel::UpcomingMaskRole).toBool());
        QVERIFY(!model.index(1).data(VLMLiveListModel::HostTagRole).toBool());
        QVERIFY(!model.index(1).data(VLMLiveListModel::UpcomingMaskRole).toBool());
        QCOMPARE(model.index(1).data(VLMLiveListModel::CoverRole).value<QPixmap>().size(),
                 VLMLiveListModel::kCoverSize);

        VLMLiveListItemDelegate delegate;
        const QColor tagGreen(90, 185, 14);
        auto drawRow = [&](int row) {
            QImage image(350, VLMLiveListItemDelegate::kRowHeight, QImage::Format_ARGB32);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            delegate.paint(&painter, option, model.index(row));
            return image;
        };
        const QRect cover = VLMLiveListItemDelegate::coverRect(QRect(0, 0, 350, VLMLiveListItemDelegate::kRowHeight));
        const QPoint inTag = cover.topLeft() + VLMLiveListItemDelegate::kHostTag.topLeft() + QPoint(2, 10);
        const QPoint coverMiddle = cover.center() + QPoint(100, 30);
        const QImage tagged = drawRow(0);
        const QImage plain = drawRow(1);
        QCOMPARE(tagged.pixelColor(inTag), tagGreen);
        QVERIFY(plain.pixelColor(inTag) != tagGreen);
        // The mask darkens the cover of an upcoming live.
        QVERIFY(tagged.pixelColor(coverMiddle).lightness() < plain.pixelColor(coverMiddle).lightness());
    }

    void homeModesAndAddresses()
    {
        QCOMPARE(homeModeFor(true, true), HomeMode::Custom);
        QCOMPARE(homeModeFor(false, true), HomeMode::Company);
        QCOMPARE(homeModeFor(false, false), HomeMode::Normal);
        QVERIFY(!layoutFor(HomeMode::Custom).searchField.has_value());
        QVERIFY(layoutFor(HomeMode::Company).myLivesButton && !layoutFor(HomeMode::Company).tabs);
        QVERIFY(isAbsoluteImageAddress(QStringLiteral("http://a/b.png")));
        QVERIFY(isAbsoluteImageAddress(QStringLiteral("https://a/b.png")));
        QVERIFY(!isAbsoluteImageAddress(QStringLiteral("avatars/1.png")));
        QVERIFY(!liveIdToEnter(QString()).has_value());
        QCOMPARE(*liveIdToEnter(QStringLiteral("12345")), QStringLiteral("12345"));
        QCOMPARE(tabColours(true).selected, QColor(100, 100, 100));
        QCOMPARE(tabColours(false).unselected, QColor(223, 223, 223));
    }

    void listsShowTheStandinLives()
    {
        RecordingDelegate delegate;
        VLMLiveListNowViewController now(m_session, kStatusNow, &delegate);
        VLMLiveListNowViewController impend(m_session, kStatusImpend, &delegate);
        WAIT_COMPARE(delegate.loads, 2);
        QCOMPARE(ids(now.dataAry()),
                 (QStringList{QStringLiteral("521"), QStringLiteral("522"), QStringLiteral("523")}));
        QCOMPARE(now.model()->rowCount(), 3);
        QVERIFY(ids(impend.dataAry()).contains(QStringLiteral("501")));
        // The host of live 521 administers it; live 522 belongs to another host.
        QCOMPARE(now.dataAry()[0].isadmin, 1);
        QCOMPARE(now.dataAry()[1].isadmin, 0);
        const auto sent = m_standin.http().requestsFor(QStringLiteral("/desktop/v1/livelist"));
        QVERIFY(!sent.isEmpty());
        QVERIFY(!sent.last().param(QStringLiteral("accesstoken")).isEmpty());
    }

    void failedOrMalformedReplyEmptiesTheList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("api error") << int(standin::Fault::ApiError);
        QTest::newRow("not json") << int(standin::Fault::RawBody);
        QTest::newRow("http 500") << int(standin::Fault::HttpStatus);
    }
    void failedOrMalformedReplyEmptiesTheList()
    {
        QFETCH(int, kind);
        RecordingDelegate delegate;
        VLMLiveListNowViewController now(m_session, kStatusNow, &delegate);
        WAIT_COMPARE(delegate.loads, 1);
        QCOMPARE(now.dataAry().size(), 3);
        standin::Fault fault;
        fault.kind = standin::Fault::Kind(kind);
        fault.body = "<html>";
        m_standin.http().addFault(QStringLiteral("/desktop/v1/livelist"), fault);
        now.refreshData();
        QVERIFY(now.dataAry().isEmpty()); // emptied before the request
        WAIT_COMPARE(delegate.loads, 2);
        QVERIFY(now.dataAry().isEmpty());
        QCOMPARE(now.model()->rowCount(), 0);
        QVERIFY(!now.isLoading());
    }

    void aRefreshDuringALoadKeepsOnlyTheLatestReply()
    {
        RecordingDelegate delegate;
        standin::Fault slow;
        slow.kind = standin::Fault::Delay;
        slow.delayMs = 150;
        m_standin.http().addFault(QStringLiteral("/desktop/v1/livelist"), slow);
        VLMLiveListNowViewController now(m_session, kStatusNow, &delegate);
        now.refreshData();
        WAIT_COMPARE(delegate.loads, 1);
        TestSupport::quietWindow(300); // the superseded reply has arrived by now
        QCOMPARE(delegate.loads, 1);
        QCOMPARE(now.dataAry().size(), 3);
    }

    void clickingTheSameRowTwiceReportsTwice()
    {
        RecordingDelegate delegate;
        VLMLiveListNowViewController now(m_session, kStatusNow, &delegate);
        now.resize(350, 600);
        now.show();
        WAIT_COMPARE(delegate.loads, 1);
        QListView *table = now.tableView();
        const QPoint row1 = table->visualRect(table->model()->index(1, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(delegate.clicked, (QStringList{QStringLiteral("522"), QStringLiteral("522")}));
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());
    }

    void homeWindowOpensLivesThroughTheLaunchOperation()
    {
        LaunchRecorder launches;
        m_session.setUsermodel(JsonModel::fromJson<UserModel>(
            QJsonObject{{QStringLiteral("id"), 10005}, {QStringLiteral("nickname"), QStringLiteral("陈观众")}}));
        VLMLiveListViewController home(m_session, launches);
        home.resize(350, 600);
        home.show();
        QCOMPARE(home.mode(), std::optional(HomeMode::Normal));
        QCOMPARE(home.nameLabel()->text(), QStringLiteral("陈观众"));
        QVERIFY(home.companyLabel()->text().isEmpty());
        WAIT_COMPARE(home.tabView()->nowlistVC()->model()->rowCount(), 3);
        // A card click reaches the launch operation with its entry.
        QListView *table = home.tabView()->nowlistVC()->tableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 0)).center());
        QCOMPARE(launches.byEntry, QStringList{QStringLiteral("521")});
        // Enter by number: button and Return both open it with an empty title; an empty field does nothing.
        home.enterLiveBtnClick();
        QTest::keyClick(home.searchTF(), Qt::Key_Return);
        QVERIFY(launches.byId.isEmpty());
        QTest::keyClicks(home.searchTF(), QStringLiteral("12345"));
        QTest::keyClick(home.searchTF(), Qt::Key_Return);
        home.enterLiveBtnClick();
        QCOMPARE(launches.byId, (QStringList{QStringLiteral("12345|"), QStringLiteral("12345|")}));
        m_session.setUsermodel(std::nullopt);
    }

    void companyUserWithoutACompanyPageSeesTheLists()
    {
        m_session.setUsermodel(JsonModel::fromJson<UserModel>(QJsonObject{
            {QStringLiteral("id"), 10001},
            {QStringLiteral("company"), QJsonObject{{QStringLiteral("title"), QStringLiteral("杏林医学教育")}}}}));
        VLMLiveListViewController home(m_session, m_windows);
        QCOMPARE(home.mode(), std::optional(HomeMode::Company));
        QCOMPARE(home.companyLabel()->text(), QStringLiteral("杏林医学教育"));
        QVERIFY(!home.tabView()->isHidden());
        QVERIFY(!home.liveBtn()->isHidden());
        QVERIFY(home.searchTF()->isHidden());
        m_session.setUsermodel(std::nullopt);
    }

    // Company mode: the header (avatar, name, company, "我的直播") stands above the company page, uncovered, so the
    // account panel and the my-lives window can be reached.
    void companyModeShowsTheHeaderAboveThePage()
    {
        struct Pages : VLMHomePages {
            QWidget *companyPage(QWidget *parent) override { return new QWidget(parent); }
            void loadCompanyUrl(QWidget *) override { ++loads; }
            QWidget *meetingDetailPage(QWidget *) override { return nullptr; }
            QWidget *accountPanel(QWidget *over, std::function<void()> onClose) override
            {
                closePanel = std::move(onClose);
                return new QWidget(over);
            }
            int loads = 0;
            std::function<void()> closePanel;
        } pages;
        m_session.setUsermodel(JsonModel::fromJson<UserModel>(QJsonObject{
            {QStringLiteral("id"), 10001},
            {QStringLiteral("nickname"), QStringLiteral("王主播")},
            {QStringLiteral("company"), QJsonObject{{QStringLiteral("title"), QStringLiteral("杏林医学教育")},
                                                    {QStringLiteral("uas_company_id"), QStringLiteral("9001")}}}}));
        VLMLiveListViewController home(m_session, m_windows, &pages);
        home.resize(350, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QCOMPARE(home.mode(), std::optional(HomeMode::Company));
        QCOMPARE(pages.loads, 1);
        QCOMPARE(home.companyVC()->geometry(), QRect(0, 60, 350, 640));
        QCOMPARE(home.nameLabel()->text(), QStringLiteral("王主播"));
        QCOMPARE(home.liveBtn()->text(), QStringLiteral("我的直播"));
        for (QWidget *part : {static_cast<QWidget *>(home.avatarBtn()), static_cast<QWidget *>(home.nameLabel()),
                              static_cast<QWidget *>(home.companyLabel()), static_cast<QWidget *>(home.liveBtn())}) {
            QVERIFY(part->isVisible());
            const QRect area(part->mapTo(&home, QPoint(0, 0)), part->size());
            QVERIFY2(area.top() >= 0 && area.bottom() < 60 && home.rect().contains(area),
                     part->metaObject()->className());
            QCOMPARE(home.childAt(area.center()), part); // nothing lies over it
        }
        QCOMPARE(home.grab().toImage().pixelColor(345, 2), QColor(43, 48, 61));

        home.avatarBtn()->click();
        QVERIFY(home.avatarBtn()->isHidden());
        pages.closePanel();
        QVERIFY(home.avatarBtn()->isVisible());
        m_session.setUsermodel(std::nullopt);
    }

    void myLivesWindowIsSharedAndAsksBeforeClosing()
    {
        auto *first = VLMLiveListTwoWindowController::showShared(nullptr, m_session, m_windows);
        QCOMPARE(VLMLiveListTwoWindowController::showShared(first, m_session, m_windows), first);
        QVERIFY(!first->liveListVC()->isDark());
        // Letters are refused by the number field.
        QTest::keyClicks(first->liveListVC()->searchTextField(), QStringLiteral("a1b2"));
        QCOMPARE(first->liveListVC()->searchTextField()->text(), QStringLiteral("12"));

        answerCloseSheet(first, QStringLiteral("取消"));
        QVERIFY(first->isVisible());
        QPointer<QWidget> guard(first);
        answerCloseSheet(first, QStringLiteral("确定"));
        WAIT_VERIFY(!guard);
        auto *second = VLMLiveListTwoWindowController::showShared(nullptr, m_session, m_windows);
        QVERIFY(second);
        second->close();
    }

    void tabItemReportsItsIndexOnly()
    {
        struct Owner : VLMTopMenuItemDelegate {
            QList<qint64> picked;
            void selectMenuWithIndex(qint64 index) override { picked << index; }
        } owner;
        VLMTopMenuItem item;
        item.resize(80, 40);
        item.show();
        QVERIFY(item.lineView()->isHidden());
        item.setIndex(3);
        item.setDelegate(&owner);
        QTest::mouseClick(item.button(), Qt::LeftButton);
        QCOMPARE(owner.picked, QList<qint64>{3});
        QVERIFY(item.lineView()->isHidden()); // the item does not select itself
        item.setIsSelect(true);
        QVERIFY(!item.lineView()->isHidden());
        QCOMPARE(item.lineView()->geometry(), QRect(0, 38, 80, 2));
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LaunchRecorder m_windows;

    void answerCloseSheet(QWidget *window, const QString &button)
    {
        window->close();
        QMessageBox *sheet = nullptr;
        WAIT_VERIFY((sheet = window->findChild<QMessageBox *>()));
        QCOMPARE(sheet->text(), QStringLiteral("确定要关闭我的直播?"));
        QPointer<QMessageBox> open(sheet);
        for (QAbstractButton *b : sheet->buttons())
            if (b->text() == button) {
                b->click();
                break;
            }
        WAIT_VERIFY(!open);
    }
};

QTEST_MAIN(TstLists)
#include "tst_lists.moc"
