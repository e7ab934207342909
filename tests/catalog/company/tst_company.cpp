// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The company catalog against the stand-in: the row rules and row clicks, the production host, the all-lives sheet
// with its department switch and history paging, the group page paged to its end and back, and the created lives.
#include "catalog/company/VLMAllLiveController.h"
#include "catalog/company/VLMCatalogItemDelegate.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMCatalogRules.h"
#include "catalog/company/VLMMoreViewController.h"
#include "catalog/company/VLMMyCreatLiveController.h"
#include "catalog/widgets/VLMRowListView.h"
#include "core/api/VLMLiveVideoDataEngine.h"
#include "core/settings/AppSettings.h"
#include "core/ui/HNQProgressHUD.h"

#include "ApiRecorder.h"
#include "CatalogTestKit.h"
#include "LaunchRecorder.h"
#include "TestWaits.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace VLMCatalogRules;
using Hit = VLMCatalogItemDelegate::Hit;

namespace {

VLMLiveListCellModel entry(const QString &id)
{
    VLMLiveListCellModel e;
    e._id = id;
    return e;
}

VLMLiveVideoModel row(const char *layout, QList<VLMLiveListCellModel> entries, const QString &button = QString())
{
    VLMLiveVideoModel r;
    r.layout_type = QLatin1String(layout);
    r.group.title = QStringLiteral("组");
    r.group.right_button_title = button;
    r.data = std::move(entries);
    return r;
}

// The first entry id of every row, "-" for a row without entries.
QStringList firstIds(const VLMCatalogModel *model)
{
    QStringList ids;
    for (const VLMLiveVideoModel &r : model->rows())
        ids << (r.data.isEmpty() ? QStringLiteral("-") : r.data.first()._id);
    return ids;
}

QString companyLivesJson(const QStringList &departmentTitles)
{
    QJsonArray menu;
    for (qsizetype i = 0; i < departmentTitles.size(); ++i)
        menu.append(QJsonObject{{QStringLiteral("id"), int(i + 1)}, {QStringLiteral("title"), departmentTitles.at(i)}});
    const QJsonObject page{{QStringLiteral("model"), QStringLiteral("companylive")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("topmenu"), menu}}}};
    return QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact));
}

} // namespace

class TstCompany : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        CatalogTestKit::logInCompanyHost(m_standin, m_session);
    }
    void init()
    {
        m_standin.http().clearFaults();
        m_standin.http().clearRequests();
    }

    void kindTags_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("ended video live: no tag") << "3"
                                                  << "1" << QString() << QColor();
        QTest::newRow("upcoming quiz") << "1"
                                       << "4"
                                       << "直播答题" << QColor(88, 130, 18);
        QTest::newRow("teaching on air") << "2"
                                         << "0"
                                         << "教学直播" << QColor(247, 108, 108);
        QTest::newRow("video") << "1"
                               << "1"
                               << "视频直播" << QColor(0, 148, 140);
        QTest::newRow("interactive") << "2"
                                     << "2"
                                     << "互动直播" << QColor(88, 130, 18);
        QTest::newRow("unknown kind: no tag") << "1"
                                              << "5" << QString() << QColor();
    }
    void kindTags()
    {
        QFETCH(QString, status);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        VLMLiveListCellModel e;
        e.live_status = status;
        e.pushlivetype = kind;
        const auto tag = kindTag(e);
        QCOMPARE(tag.has_value(), !text.isEmpty());
        if (tag) {
            QCOMPARE(tag->text, text);
            QCOMPARE(tag->colour, colour);
        }
    }

    void stripOffsets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("x"); // -1: the strip does not move
        QTest::newRow("5 tabs never scroll") << 5 << 4 << -1;
        QTest::newRow("8 tabs, tab 2") << 8 << 2 << 0;
        QTest::newRow("8 tabs, tab 5") << 8 << 5 << 185;
        QTest::newRow("8 tabs, tab 7 at the limit") << 8 << 7 << 210;
        QTest::newRow("6 tabs, tab 4") << 6 << 4 << 70;
        QTest::newRow("6 tabs, tab 1") << 6 << 1 << 0;
    }
    void stripOffsets()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, x);
        QCOMPARE(stripOffset(index, count).value_or(-1), x);
    }

    void rowClicksAndHeights()
    {
        VLMCatalogModel model(m_session);
        model.setRows({row("LayoutImgList", {entry("1"), entry("2"), entry("3")}), row("LayoutImgList", {entry("9")}),
                       row("LayoutTitle", {}), row("LayoutTitle", {}, QStringLiteral("更多")),
                       row("LayoutColTwo", {entry("7")}), row("LayoutColTwo", {entry("5"), entry("6")}),
                       row("LayoutSomethingNew", {entry("8")})});
        VLMCatalogItemDelegate delegate;
        QStringList opened;
        int more = 0;
        connect(&delegate, &VLMCatalogItemDelegate::selectVideoWith, this,
                [&](const VLMLiveListCellModel &e) { opened << e._id; });
        connect(&delegate, &VLMCatalogItemDelegate::moreBtnClickWith, this, [&](const VLMLiveVideoModel &) { ++more; });

        // Carousel: next from the third shows the first, previous from the first shows the third.
        delegate.click(&model, 0, Hit::Next);
        delegate.click(&model, 0, Hit::Next);
        QCOMPARE(model.shownIndex(0), 2);
        delegate.click(&model, 0, Hit::Next);
        QCOMPARE(model.shownIndex(0), 0);
        delegate.click(&model, 0, Hit::Previous);
        QCOMPARE(model.shownIndex(0), 2);
        delegate.click(&model, 0, Hit::Picture);
        delegate.click(&model, 1, Hit::Next); // one entry: no arrows, nothing moves
        delegate.click(&model, 1, Hit::Picture);
        delegate.click(&model, 2, Hit::More); // no button title: nothing
        delegate.click(&model, 3, Hit::More);
        delegate.click(&model, 4, Hit::Left);
        delegate.click(&model, 4, Hit::Right);
        delegate.click(&model, 5, Hit::Left);
        delegate.click(&model, 5, Hit::Right);
        QCOMPARE(opened, (QStringList{"3", "9", "7", "7", "5", "6"}));
        QCOMPARE(more, 1);

        // The arrows lie on the picture and win over it; a row of no known layout takes no height.
        const QRect rect(0, 0, 350, 200);
        const int imgList = int(Layout::ImgList);
        QCOMPARE(VLMCatalogItemDelegate::hitAt(imgList, rect, rect.center()), Hit::Picture);
        QCOMPARE(VLMCatalogItemDelegate::hitAt(imgList, rect,
                                               VLMCatalogItemDelegate::partRect(imgList, Hit::Previous, rect).center()),
                 Hit::Previous);
        QStyleOptionViewItem option;
        QCOMPARE(delegate.sizeHint(option, model.index(6)).height(), 0);
        QCOMPARE(delegate.sizeHint(option, model.index(0)).height(), 200);
    }

    // Rows that came before the login's CDN signing data get their covers when it comes.
    void coversFollowTheSigningData()
    {
        const std::optional<CDNModel> signing = m_session.cdnModel();
        QVERIFY(signing);
        m_session.setCdnModel(std::nullopt);
        VLMLiveListCellModel live = entry("501");
        live.img_thumb = QStringLiteral("lives/501/cover.jpg");
        VLMCatalogModel model(m_session);
        model.setRows({row("LayoutColOne", {live})});
        const QImage placeholder = model.cover(live).toImage();
        QSignalSpy changed(&model, &VLMCatalogModel::dataChanged);
        m_session.setCdnModel(signing);
        WAIT_COMPARE(changed.size(), 1);
        QVERIFY(model.cover(live).toImage() != placeholder);
    }

    void productionHostWhateverTheEnvironment()
    {
        // The environment's base points nowhere; the catalog still reaches the production host.
        AppSettings::setValue(AppSettings::kCustomApiBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        auto catalog = std::make_shared<TestSupport::Outcome>();
        auto sign = std::make_shared<TestSupport::Outcome>();
        VLMLiveVideoDataEngine::liveVideoWithDisease_id(m_session, QStringLiteral("2"), nullptr,
                                                        TestSupport::recorder(catalog));
        VLMLiveVideoDataEngine::videosignControl(nullptr, QStringLiteral("501"), QStringLiteral("sign"), std::nullopt,
                                                 TestSupport::recorder(sign));
        WAIT_COMPARE(catalog->calls + sign->calls, 2);
        AppSettings::setValue(AppSettings::kCustomApiBaseUrl, m_standin.baseUrl());
        QVERIFY(!catalog->error);
        QVERIFY(!rowsFromReply(catalog->reply).isEmpty());
        const standin::Request request = m_standin.http().requestsFor(QStringLiteral("/api/v1/livevideo")).last();
        QCOMPARE(request.param(QStringLiteral("company_id")), QStringLiteral("9001"));
        QCOMPARE(request.param(QStringLiteral("company_home")), QStringLiteral("1"));
        QVERIFY(!m_standin.http()
                     .requestsFor(QStringLiteral("/api/v1/videosign"))
                     .last()
                     .has(QStringLiteral("live_password")));
    }

    void allLivesDropsTheLeftDepartmentsLateReply()
    {
        const QStringList titles{"心血管内科专科",   "内分泌代谢专科", "神经内科专科门诊", "呼吸与危重症医学",
                                 "肿瘤内科专科门诊", "儿科专科门诊",   "皮肤性病专科",     "眼科视光专科"};
        // The first department's catalog arrives late, after the user has switched to the second.
        standin::Fault late;
        late.kind = standin::Fault::Delay;
        late.delayMs = 300;
        m_standin.http().addFault(QStringLiteral("/api/v1/livevideo"), late);
        VLMAllLiveController sheet(m_session, m_windows, companyLivesJson(titles));
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QCOMPARE(sheet.itemArr().size(), 8);
        QVERIFY(sheet.itemArr().at(0)->isSelect());
        QSignalSpy loaded(&sheet, &VLMAllLiveController::loaded);
        sheet.selectMenuWithIndex(1);
        QVERIFY(!sheet.itemArr().at(0)->isSelect() && sheet.itemArr().at(1)->isSelect());
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        TestSupport::quietWindow(400); // the late reply has come and gone
        QCOMPARE(loaded.count(), 1);
        for (const QString &id : firstIds(sheet.model()))
            QVERIFY2(id == QLatin1String("-") || id.startsWith(QLatin1String("22")), qPrintable(id));
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/livevideo"), QStringLiteral("disease_id")),
                 (QStringList{"1", "2"}));

        // Clicking the selected tab does nothing; tab 5 of 8 scrolls the strip to 185.
        sheet.selectMenuWithIndex(1);
        QCOMPARE(loaded.count(), 1);
        sheet.selectMenuWithIndex(5);
        QCOMPARE(sheet.strip()->horizontalScrollBar()->value(), 185);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
    }

    // The tabs keep the strip's whole height (no scroll bar over them) and still scroll, by the wheel or a choice.
    void allLivesTabsStayWholeAndScroll()
    {
        const QStringList titles{"心内科", "内分泌科", "神经内科", "呼吸内科", "肿瘤科",
                                 "儿科",   "皮肤科",   "眼科",     "骨科",     "口腔科"};
        VLMAllLiveController sheet(m_session, m_windows, companyLivesJson(titles));
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QScrollArea *strip = sheet.strip();
        QVERIFY(strip->widget()->width() > strip->viewport()->width()); // more tabs than room: it can scroll
        QVERIFY(!strip->horizontalScrollBar()->isVisible());
        QCOMPARE(strip->viewport()->height(), 35);
        for (VLMTopMenuItem *item : sheet.itemArr()) {
            QCOMPARE(item->height(), 35);
            const QRect shown(item->mapTo(strip->viewport(), QPoint()), item->size());
            QVERIFY(shown.top() >= 0 && shown.bottom() < strip->viewport()->height());
        }
        const QPoint middle = strip->viewport()->rect().center();
        QWheelEvent down(middle, strip->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &down);
        QCOMPARE(strip->horizontalScrollBar()->value(), 40);
        QWheelEvent up(middle, strip->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &up);
        QCOMPARE(strip->horizontalScrollBar()->value(), 0);
        QSignalSpy loaded(&sheet, &VLMAllLiveController::loaded);
        sheet.selectMenuWithIndex(9);
        QCOMPARE(strip->horizontalScrollBar()->value(), qMin(70 * 10 - 350, strip->horizontalScrollBar()->maximum()));
        QVERIFY(strip->horizontalScrollBar()->value() > 0);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
    }

    void allLivesPagesTheHistoryGroup()
    {
        LaunchRecorder launches;
        VLMAllLiveController sheet(m_session, launches, companyLivesJson({"心内科", "内分泌科"}));
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QSignalSpy loaded(&sheet, &VLMAllLiveController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QVERIFY(sheet.lastGroup());
        QCOMPARE(sheet.lastGroup()->title, QStringLiteral("历史直播"));
        const int firstCount = sheet.model()->rowCount();

        // Bottom: page 2 of the history group is appended.
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(sheet.paging()->isLoading());
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.model()->rowCount(), firstCount + 10);
        const standin::Request more = m_standin.http().requestsFor(QStringLiteral("/api/v1/morevideo")).last();
        QCOMPARE(more.param(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(more.param(QStringLiteral("group_id")), sheet.lastGroup()->_id);
        QCOMPARE(more.param(QStringLiteral("disease_id")), QStringLiteral("1"));

        // Top: the catalog again from scratch; the next bottom asks for page 2 again.
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), false);
        QCOMPARE(sheet.page(), quint64(1));
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.model()->rowCount(), firstCount);
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/morevideo"), QStringLiteral("page")),
                 (QStringList{"2", "2"}));

        // A one-column row opens its first entry when selected.
        int colOne = -1;
        for (int i = 0; i < sheet.model()->rowCount() && colOne < 0; ++i)
            if (layoutOf(sheet.model()->row(i)) == Layout::ColOne)
                colOne = i;
        QVERIFY(colOne >= 0);
        sheet.tableView()->selectionModel()->select(sheet.model()->index(colOne), QItemSelectionModel::Select);
        QCOMPARE(launches.byEntry, QStringList{sheet.model()->row(colOne).data.first()._id});
        QVERIFY(!sheet.tableView()->selectionModel()->hasSelection());
    }

    void groupPagedToItsEndAndBackToTheTop()
    {
        VLMGroupModel history;
        history._id = QStringLiteral("14");
        history.title = QStringLiteral("历史直播");
        VLMMoreViewController sheet(m_session, m_windows, history, QStringLiteral("1"));
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QSignalSpy loaded(&sheet, &VLMMoreViewController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.model()->rowCount(), 11); // the heading and ten lives

        // Another window is key, or the pointer is off the sheet: scrolling loads nothing.
        CatalogTestKit::setActive(&sheet, false);
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        CatalogTestKit::setActive(&sheet, true);
        QCursor::setPos(sheet.mapToGlobal(QPoint(-5, 10)));
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(!sheet.paging()->isLoading());
        QCursor::setPos(sheet.mapToGlobal(sheet.rect().center()));

        // Page after page until the group has no more; a second bottom within the pause schedules nothing.
        int previous = 0;
        while (sheet.model()->rowCount() != previous) {
            previous = sheet.model()->rowCount();
            CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
            CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
            QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        }
        QCOMPARE(sheet.model()->rowCount(), 81);
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/morevideo"), QStringLiteral("page")),
                 (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));

        // Top: emptied at once, only the first page after the pause.
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), false);
        QCOMPARE(sheet.model()->rowCount(), 0);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.model()->rowCount(), 11);
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/morevideo"), QStringLiteral("page")).last(),
                 QStringLiteral("1"));
    }

    void aFailedPageKeepsTheListAndThePage()
    {
        VLMGroupModel history;
        history._id = QStringLiteral("14");
        VLMMoreViewController sheet(m_session, m_windows, history, QStringLiteral("1"));
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QSignalSpy loaded(&sheet, &VLMMoreViewController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        m_standin.http().addFault(QStringLiteral("/api/v1/morevideo"),
                                  standin::Fault::apiError(500, QStringLiteral("服务繁忙")));
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("服务繁忙"));
        QCOMPARE(sheet.model()->rowCount(), 11);
        QVERIFY(!sheet.paging()->isLoading());
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.model()->rowCount(), 21);
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/morevideo"), QStringLiteral("page")),
                 (QStringList{"1", "2", "3"}));
    }

    void aSheetClosedDuringThePauseLoadsNothing()
    {
        VLMGroupModel group;
        group._id = QStringLiteral("13");
        auto *sheet = new VLMMoreViewController(m_session, m_windows, group, QStringLiteral("1"));
        QVERIFY(CatalogTestKit::showActive(sheet));
        QSignalSpy loaded(sheet, &VLMMoreViewController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        CatalogTestKit::scrollTo(sheet->paging(), sheet->tableView(), true);
        QVERIFY(sheet->paging()->isLoading());
        delete sheet;
        TestSupport::quietWindow(VLMScrollPaging::pauseMs() * 4);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/morevideo")).size(), 1);
    }

    void createdLivesInTwoTabsTenAtATime()
    {
        LaunchRecorder launches;
        VLMMyCreatLiveController sheet(m_session, launches);
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QSignalSpy loaded(&sheet, &VLMMyCreatLiveController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        const standin::Request first = m_standin.http().requestsFor(QStringLiteral("/api/v1/live/mycreate")).first();
        QCOMPARE(first.param(QStringLiteral("type")), QStringLiteral("1"));
        QCOMPARE(first.param(QStringLiteral("last_id")), QStringLiteral("0"));
        QCOMPARE(first.param(QStringLiteral("count")), QStringLiteral("10"));

        sheet.rightBtnClick();
        QCOMPARE(sheet.lineLabel()->x(), 175);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.dataSource().size(), 10);
        QCOMPARE(sheet.dataSource().last()._id, QStringLiteral("30014"));
        sheet.rightBtnClick(); // already shown: nothing
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), true);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.dataSource().size(), 20);
        QCOMPARE(CatalogTestKit::params(m_standin, QStringLiteral("/api/v1/live/mycreate"), QStringLiteral("last_id")),
                 (QStringList{"0", "0", "30014"}));

        // Top: emptied at once, the first ten again after the pause.
        CatalogTestKit::scrollTo(sheet.paging(), sheet.tableView(), false);
        QVERIFY(sheet.dataSource().isEmpty());
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QCOMPARE(sheet.dataSource().size(), 10);

        sheet.tableView()->selectionModel()->select(sheet.tableView()->model()->index(2, 0),
                                                    QItemSelectionModel::Select);
        QCOMPARE(launches.byEntry, QStringList{"30021"});
    }

    void createdLivesDropTheLeftTabsLateReply()
    {
        VLMMyCreatLiveController sheet(m_session, m_windows);
        QVERIFY(CatalogTestKit::showActive(&sheet));
        QSignalSpy loaded(&sheet, &VLMMyCreatLiveController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        loaded.clear();
        standin::Fault late;
        late.kind = standin::Fault::Delay;
        late.delayMs = 300;
        m_standin.http().addFault(QStringLiteral("/api/v1/live/mycreate"), late);
        sheet.rightBtnClick(); // its reply comes late
        sheet.leftBtnClick();
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        TestSupport::quietWindow(400);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(sheet.type(), 1);
        QVERIFY(sheet.dataSource().isEmpty()); // the host has no live that is not over yet
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LaunchRecorder m_windows;
};

QTEST_MAIN(TstCompany)
#include "tst_company.moc"
