// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Creating a live against the stand-in: the form's rows and request rules, each picker's rules, the cover upload,
// and the whole form for an interactive live and a password live, which then show among the created lives and in
// the catalog.
#include "catalog/company/VLMAllLiveController.h"
#include "catalog/company/VLMCatalogModel.h"
#include "catalog/company/VLMMyCreatLiveController.h"
#include "catalog/create/VLMCreateLiveRules.h"
#include "catalog/create/VLMCreateLiveViewController.h"
#include "catalog/create/VLMDiseaseViewController.h"
#include "catalog/create/VLMInputTxtController.h"
#include "catalog/create/VLMSelectAccessTypeView.h"
#include "catalog/create/VLMSelectDateController.h"
#include "catalog/create/VLMSelectSpeakerController.h"
#include "core/session/PZSingleton.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/HNQProgressHUD.h"

#include "ApiRecorder.h"
#include "CatalogTestKit.h"
#include "LaunchRecorder.h"
#include "RecordingAlerts.h"
#include "TestWaits.h"
#include "WidgetPixels.h"

#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace VLMCreateLiveRules;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QString page(const char *data)
{
    return QStringLiteral("{\"model\":\"createlivemeeting\",\"data\":%1}").arg(QString::fromUtf8(data));
}

QString rowKeys(const QList<VLMCreateLiveModel> &rows)
{
    QStringList keys;
    for (const VLMCreateLiveModel &row : rows)
        keys << (row.type == VLMCreateLiveModel::Spacer ? QStringLiteral("-") : row.key);
    return keys.join(QLatin1Char(','));
}

VLMDiseaseList departments(int count)
{
    VLMDiseaseList list;
    for (int i = 1; i <= count; ++i)
        list.append(
            std::make_shared<VLMDiseaseModel>(VLMDiseaseModel{QString::number(i), QStringLiteral("科%1").arg(i), 0}));
    return list;
}

// The items the picker draws as marked: the mark picture and the brand-colour line at the bottom.
QStringList shownMarked(const VLMDiseaseViewController &picker)
{
    QStringList titles;
    for (QPushButton *item : picker.items()) {
        const QImage image = TestSupport::paintedImage(*item);
        const QColor bottom = image.pixelColor(item->width() / 2, item->height() - 1);
        const bool line =
            std::abs(bottom.red() - 0) < 8 && std::abs(bottom.green() - 148) < 8 && std::abs(bottom.blue() - 140) < 8;
        if (line != !item->icon().isNull())
            titles << QStringLiteral("line and picture disagree on ") + item->text();
        else if (line)
            titles << item->text();
    }
    return titles;
}

QStringList marked(const VLMDiseaseList &list)
{
    QStringList ids;
    for (const auto &d : list)
        if (d->marked())
            ids << d->_id;
    return ids;
}

// The sheet of type T the form shows now.
template <class T> T *shownSheet(QWidget *form)
{
    for (T *sheet : form->findChildren<T *>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

const char *const kSettings = R"({"speak":{"visible":"1","menu":[{"title":"院内专家","type":1}]},
                                  "disease":{"visible":1},"zhubo":{"a":1},"zhuchiren":{"b":2}})";

} // namespace

class TstCreate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        CatalogTestKit::logInCompanyHost(m_standin, m_session);
        // The form shows its alerts through the process-wide alert presenter.
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        HNQProgressHUD::setRemoveAfterMs(10);
    }
    void init()
    {
        m_standin.http().clearFaults();
        m_standin.http().clearRequests();
        m_alerts.texts.clear();
    }

    void rowsFollowThePageAndTheSettings_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("keys");
        QTest::newRow("teaching, no access block")
            << R"({"pushlivetype":0,"disease":{"visible":1},"disease_ids":"1,9"})"
            << "{}"
            << "img,-,title,disease_ids,-,start_time,end_time,-,slide,-,access_type,-,introduction";
        QTest::newRow("interactive, speakers from the company settings")
            << R"({"pushlivetype":"2"})" << kSettings
            << "img,-,title,disease_ids,speak_ids,-,start_time,end_time,-,slide,-,access_type,-,introduction";
        QTest::newRow("interactive, speakers hidden")
            << R"({"pushlivetype":2,"speak":{"visible":"0"}})" << kSettings
            << "img,-,title,disease_ids,-,start_time,end_time,-,slide,-,access_type,-,introduction";
        QTest::newRow("video live, access hidden, no departments")
            << R"({"pushlivetype":"1","accesstype":{"visible":0,"type":"2","passwrod":"x"}})"
            << "{}"
            << "img,-,title,-,start_time,end_time,-,introduction";
        QTest::newRow("quiz live, access shown") << R"({"pushlivetype":4,"accesstype":{"visible":"1","type":3}})"
                                                 << "{}"
                                                 << "img,-,title,-,start_time,end_time,-,access_type,-,introduction";
    }
    void rowsFollowThePageAndTheSettings()
    {
        QFETCH(QString, data);
        QFETCH(QString, settings);
        QFETCH(QString, keys);
        const QJsonObject webDic = webDicFrom(page(data.toUtf8().constData()), object(settings.toUtf8().constData()));
        QCOMPARE(rowKeys(createData(webDic, departments(3))), keys);
    }

    void rowTextsAndTheSlideSwitch()
    {
        QList<VLMCreateLiveModel> rows =
            createData(webDicFrom(page(R"({"pushlivetype":0,"disease":{"visible":1},"disease_ids":"3,9,1"})"), {}),
                       departments(3));
        const auto row = [&](const char *key) -> VLMCreateLiveModel & {
            for (VLMCreateLiveModel &r : rows)
                if (r.key == QLatin1String(key))
                    return r;
            return rows.first();
        };
        // An unknown department adds no title but stays in the value; no access block reads "内部公开" / "5".
        QCOMPARE(row("disease_ids").rightStr, QStringLiteral("科3,科1"));
        QCOMPARE(row("disease_ids").value, QStringLiteral("3,9,1"));
        QCOMPARE(row("access_type").rightStr, QStringLiteral("内部公开"));
        QCOMPARE(row("access_type").value, QStringLiteral("5"));
        // A teaching live's slide switch does not move; an interactive one's does.
        QVERIFY(!toggleSlide(row("slide")));
        QCOMPARE(row("slide").value, QStringLiteral("1"));
        row("slide").pushLiveType = QStringLiteral("2");
        QVERIFY(toggleSlide(row("slide")));
        QCOMPARE(row("slide").value, QStringLiteral("0"));

        // The chooser's answer: closed without a choice changes nothing; a password is never shown.
        VLMCreateLiveModel &access = row("access_type");
        QVERIFY(!applyAccessChoice(access, QString(), QString()));
        QCOMPARE(access.value, QStringLiteral("5"));
        QVERIFY(applyAccessChoice(access, QStringLiteral("2"), QStringLiteral("s3cret")));
        QCOMPARE(access.rightStr, QStringLiteral("密码访问:******"));
        QCOMPARE(access.zs_watch_password, QStringLiteral("s3cret"));
    }

    // The form as a person sees it: the spacer rows are grey bands, the field rows white, and no state is drawn as
    // text.
    void formLooksTidy_data()
    {
        QTest::addColumn<QString>("pushType");
        QTest::newRow("interactive") << QStringLiteral("2");
        QTest::newRow("teaching") << QStringLiteral("0");
    }
    void formLooksTidy()
    {
        QFETCH(QString, pushType);
        VLMCreateLiveViewController form(
            m_session, page(qPrintable(QStringLiteral("{\"pushlivetype\":%1}").arg(pushType))), {}, {});
        form.resize(350, 900);
        QSignalSpy loaded(&form, &VLMCreateLiveViewController::loaded);
        form.show();
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        QListWidget *table = form.tableView();
        WAIT_COMPARE(table->count(), int(form.dataSource().size()));
        QCoreApplication::processEvents();
        const QImage shown = table->viewport()->grab().toImage();
        const auto middleOf = [&](int row) { return table->visualItemRect(table->item(row)).center(); };
        for (int row = 0; row < form.dataSource().size(); ++row) {
            const int type = form.dataSource().at(row).type;
            if (type == VLMCreateLiveModel::Spacer)
                QCOMPARE(shown.pixelColor(middleOf(row)), QColor(244, 244, 244));
            else if (type == VLMCreateLiveModel::Field)
                QCOMPARE(shown.pixelColor(middleOf(row)), QColor(Qt::white));
        }
        for (const QLabel *label : form.findChildren<QLabel *>())
            QVERIFY2(label->text() != QLatin1String("on") && label->text() != QLatin1String("off"),
                     qPrintable(label->text()));

        // The slide switch is a picture of its state; it moves for an interactive live only.
        const int slideRow = form.rowWithKey(QStringLiteral("slide"));
        const auto slideSwitch = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return table->itemWidget(table->item(slideRow))
                ->findChild<QAbstractButton *>(QStringLiteral("slideSwitch"));
        };
        QVERIFY(slideSwitch() && slideSwitch()->isVisible());
        QVERIFY(slideSwitch()->text().isEmpty());
        QCOMPARE(ButtonStyle::pictureOf(slideSwitch()), QStringLiteral("on"));
        QTest::mouseClick(slideSwitch(), Qt::LeftButton);
        const bool moves = pushType == QLatin1String("2");
        QCOMPARE(form.dataSource().at(slideRow).value, moves ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(ButtonStyle::pictureOf(slideSwitch()), moves ? QStringLiteral("off") : QStringLiteral("on"));
    }

    // A form taller than its window: the scroll bar narrows the rows, and the cover stays whole within the margins.
    void coverFitsBesideTheScrollBar()
    {
        VLMCreateLiveViewController form(m_session, page("{\"pushlivetype\":2}"), {}, {});
        form.resize(350, 400);
        QSignalSpy loaded(&form, &VLMCreateLiveViewController::loaded);
        form.show();
        QVERIFY(loaded.wait());
        QListWidget *table = form.tableView();
        QTRY_VERIFY(table->verticalScrollBar()->isVisible());
        auto *cover = table->findChild<QLabel *>(QStringLiteral("coverBanner"));
        QVERIFY(cover);
        QTRY_VERIFY(cover->isVisible());
        const QRect shown(cover->mapTo(table->viewport(), QPoint()), cover->size());
        QVERIFY2(table->viewport()->rect().adjusted(12, 0, -12, 0).contains(shown),
                 qPrintable(QStringLiteral("cover at x %1, %2 wide, in a list %3 wide")
                                .arg(shown.x())
                                .arg(shown.width())
                                .arg(table->viewport()->width())));
        QVERIFY(shown.width() > 250);
    }

    void startBeforeEnd_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no end yet") << "2030-01-02 03:04:05"
                                    << "" << true;
        QTest::newRow("no start yet") << ""
                                      << "2030-01-02 03:04:05" << true;
        QTest::newRow("equal times refused") << "2030-01-02 03:04:05"
                                             << "2030-01-02 03:04:05" << false;
        QTest::newRow("one second later") << "2030-01-02 03:04:05"
                                          << "2030-01-02 03:04:06" << true;
        QTest::newRow("start after end") << "2030-01-03 00:00:00"
                                         << "2030-01-02 23:59:59" << false;
    }
    void startBeforeEnd()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, passes);
        QCOMPARE(compareWithFirstTime(first, second), passes);
    }

    void submitChecksInOrderAndSendsByPushType()
    {
        const QJsonObject webDic =
            webDicFrom(page(R"({"pushlivetype":"2","disease":{"visible":"1"},"disease_ids":"","zhubo_id":"10001",
                     "zhuchiren_ids":"10002","speak":{"visible":1,"menu":[]}})"),
                       object(kSettings));
        QList<VLMCreateLiveModel> rows = createData(webDic, departments(3));
        auto set = [&](const char *key, const QString &value) {
            for (VLMCreateLiveModel &r : rows)
                if (r.key == QLatin1String(key))
                    r.value = value;
        };
        QCOMPARE(submitParams(rows, webDic).alert, QStringLiteral("请选择封面"));
        rows[0].value = rows[0].img_thumb = QStringLiteral("covers/1/800x400.jpg");
        rows[0].img = QStringLiteral("covers/1/original.jpg");
        QCOMPARE(submitParams(rows, webDic).alert, QStringLiteral("直播标题不能为空"));
        set("title", QStringLiteral("标题"));
        QCOMPARE(submitParams(rows, webDic).alert, QStringLiteral("科室不能为空"));
        set("disease_ids", QStringLiteral("2"));
        set("start_time", QStringLiteral("2030-01-02 03:04:05"));
        set("end_time", QStringLiteral("2030-01-02 05:04:05"));
        for (VLMCreateLiveModel &r : rows)
            if (r.key == QLatin1String("access_type"))
                applyAccessChoice(r, QStringLiteral("2"), QStringLiteral("s3cret"));

        const Submit submit = submitParams(rows, webDic);
        QVERIFY(submit.alert.isEmpty());
        const QVariantMap &p = submit.params;
        QCOMPARE(p.value(QStringLiteral("img_thumb")).toString(), QStringLiteral("covers/1/800x400.jpg"));
        QVERIFY(!p.contains(QStringLiteral("img_small"))); // not answered by the upload: left out
        QVERIFY(!p.contains(QStringLiteral("speak_ids")) && !p.contains(QStringLiteral("introduction")));
        QCOMPARE(p.value(QStringLiteral("slide")).toString(), QStringLiteral("1"));
        QCOMPARE(p.value(QStringLiteral("access_type")).toString(), QStringLiteral("2"));
        QCOMPARE(p.value(QStringLiteral("zs_watch_password")).toString(), QStringLiteral("s3cret"));
        QCOMPARE(p.value(QStringLiteral("pushlivetype")).toString(), QStringLiteral("2"));
        QCOMPARE(p.value(QStringLiteral("zhubo_id")).toString(), QStringLiteral("10001"));
        QCOMPARE(p.value(QStringLiteral("zhuchiren_ids")).toString(), QStringLiteral("10002"));
        // "jsdata": the page's dictionary with the fallbacks, none of the form's own values.
        const QJsonObject jsdata =
            QJsonDocument::fromJson(p.value(QStringLiteral("jsdata")).toString().toUtf8()).object();
        QCOMPARE(jsdata, webDic);
        QCOMPARE(jsdata[QStringLiteral("data")][QStringLiteral("zhubo")].toObject(), object(R"({"a":1})"));
        QVERIFY(!p.value(QStringLiteral("jsdata")).toString().contains(QLatin1String("s3cret")));

        // Hidden access and departments travel from the page's data.
        const QJsonObject hidden = webDicFrom(
            page(R"({"pushlivetype":1,"disease_ids":"4,5","accesstype":{"visible":0,"type":2,"passwrod":"pw"}})"), {});
        QList<VLMCreateLiveModel> few = createData(hidden, {});
        for (VLMCreateLiveModel &r : few)
            if (r.type == VLMCreateLiveModel::Cover || r.type == VLMCreateLiveModel::Field)
                r.value = QStringLiteral("x");
        const QVariantMap q = submitParams(few, hidden).params;
        QCOMPARE(q.value(QStringLiteral("access_type")).toString(), QStringLiteral("2"));
        QCOMPARE(q.value(QStringLiteral("zs_watch_password")).toString(), QStringLiteral("pw"));
        QCOMPARE(q.value(QStringLiteral("disease_ids")).toString(), QStringLiteral("4,5"));
        QVERIFY(!q.contains(QStringLiteral("slide")) && !q.contains(QStringLiteral("zhubo_id")));
    }

    void departmentGridHeights_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::newRow("5") << 5 << 150;
        QTest::newRow("4: one row more than needed") << 4 << 150;
        QTest::newRow("1") << 1 << 50;
        QTest::newRow("none") << 0 << 50;
    }
    void departmentGridHeights()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        VLMDiseaseViewController picker(departments(count), {}, {});
        QCOMPARE(picker.grid()->height(), height);
    }

    void departmentPickerMarks()
    {
        VLMDiseaseList list = departments(4);
        QStringList result;
        {
            // Unknown ids are ignored, a repeated id marks once; back keeps the marks on the form's objects.
            VLMDiseaseViewController picker(list, {"3", "9", "3"}, {});
            QCOMPARE(marked(list), QStringList{"3"});
            QCOMPARE(shownMarked(picker), QStringList{"科3"});
            picker.selectItem(0);
            QCOMPARE(shownMarked(picker), (QStringList{"科1", "科3"}));
        }
        QCOMPARE(marked(list), (QStringList{"1", "3"}));

        VLMDiseaseViewController picker(list, {"2"},
                                        [&](const QString &ids, const QString &titles) { result << ids << titles; });
        QCOMPARE(marked(list), (QStringList{"1", "2", "3"}));
        QCOMPARE(shownMarked(picker), (QStringList{"科1", "科2", "科3"})); // reopened
        picker.reverseChoiceBtnClick();
        QCOMPARE(marked(list), QStringList{"4"});
        QCOMPARE(shownMarked(picker), QStringList{"科4"});
        picker.reverseChoiceBtnClick();
        QCOMPARE(marked(list), (QStringList{"1", "2", "3"}));
        for (int i : {0, 1, 2})
            picker.selectItem(i);
        picker.submitBtnClick(); // nothing marked
        QCOMPARE(m_alerts.last(), QStringLiteral("请至少选择一个科室"));
        QVERIFY(result.isEmpty());
        picker.selectItem(3);
        picker.selectItem(1); // clicked after the fourth, listed before it
        picker.submitBtnClick();
        QCOMPARE(result, (QStringList{"2,4", "科2,科4"}));
    }

    void speakerPickerTabs()
    {
        QJsonArray three, six;
        for (int i = 1; i <= 6; ++i) {
            const QJsonObject group{{QStringLiteral("title"), QStringLiteral("组%1").arg(i)},
                                    {QStringLiteral("type"), 1}};
            six.append(group);
            if (i <= 3)
                three.append(group);
        }
        VLMSelectSpeakerController few(m_session, three, QString(), {});
        QCOMPARE(few.itemArr().at(1)->width(), 116);
        QCOMPARE(few.strip()->height(), 35);
        VLMSelectSpeakerController many(m_session, six, QString(), {});
        many.resize(350, 700);
        many.show();
        QCOMPARE(many.itemArr().at(1)->width(), 70);
        QCOMPARE(many.strip()->height(), 50);
        QCOMPARE(many.strip()->widget()->width(), 420);
        many.selectMenuWithIndex(4);
        QCOMPARE(many.strip()->horizontalScrollBar()->value(), 70);
        many.selectMenuWithIndex(1);
        QCOMPARE(many.strip()->horizontalScrollBar()->value(), 0);
    }

    void speakerPicksAcrossGroupsAndSearch()
    {
        const QJsonArray menu{
            QJsonObject{{QStringLiteral("title"), QStringLiteral("院内专家")}, {QStringLiteral("type"), 1}},
            QJsonObject{{QStringLiteral("title"), QStringLiteral("外部专家")}, {QStringLiteral("type"), "2"}}};
        QStringList result;
        // 40105 is in the first group, 40201 is not: only the first is marked.
        VLMSelectSpeakerController picker(m_session, menu, QStringLiteral("40105,40201"),
                                          [&](const QString &ids, const QString &names) { result << ids << names; });
        QSignalSpy loaded(&picker, &VLMSelectSpeakerController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        const standin::Request ask = m_standin.http().requestsFor(QStringLiteral("/api/v1/userrelations")).first();
        QCOMPARE(ask.param(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(ask.param(QStringLiteral("page_count")), QStringLiteral("10000"));
        QCOMPARE(picker.allSelectSpeak().size(), 1);
        QCOMPARE(picker.allSelectSpeak().first()->uasid, QStringLiteral("40105"));

        // The person listed in both groups, picked in the first, shows marked in the second; unmarking it there
        // drops the pick made in the first.
        const int shared = int(picker.dataSource().size()) - 1;
        QCOMPARE(picker.dataSource().at(shared)->uasid, QStringLiteral("40200"));
        picker.selectRow(shared);
        // Search is case-sensitive: "dr" finds "dr. chen" only, "Dr" finds "Dr. Li" only.
        picker.searchField()->setText(QStringLiteral("dr"));
        QCOMPARE(picker.dataSource().size(), 1);
        QVERIFY(picker.dataSource().first()->nickname.startsWith(QLatin1String("dr. chen")));
        picker.searchField()->setText(QStringLiteral("Dr"));
        QCOMPARE(picker.dataSource().size(), 1);
        QVERIFY(picker.dataSource().first()->nickname.startsWith(QLatin1String("Dr. Li")));

        // The second group's reply is late and the user comes back: it is dropped.
        standin::Fault late;
        late.kind = standin::Fault::Delay;
        late.delayMs = 300;
        m_standin.http().addFault(QStringLiteral("/api/v1/userrelations"), late);
        picker.selectMenuWithIndex(1);
        QVERIFY(picker.searchField()->text().isEmpty());
        picker.selectMenuWithIndex(0);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        TestSupport::quietWindow(400);
        QCOMPARE(picker.allSpeak().size(), 13);
        QCOMPARE(picker.allSpeak().first()->uasid, QStringLiteral("40100"));

        picker.selectMenuWithIndex(1);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        int inSecond = -1;
        for (qsizetype i = 0; i < picker.dataSource().size(); ++i)
            if (picker.dataSource().at(i)->uasid == QLatin1String("40200"))
                inSecond = int(i);
        QVERIFY(inSecond >= 0);
        QVERIFY(picker.dataSource().at(inSecond)->marked());
        picker.selectRow(inSecond);
        QCOMPARE(picker.allSelectSpeak().size(), 1);
        picker.submitBtnClick();
        QCOMPARE(result, (QStringList{"40105", "dr. chen40105"}));
    }

    void accessChooser()
    {
        QWidget screen;
        screen.resize(350, 700);
        QStringList answers;
        auto record = [&](const QString &type, const QString &password) {
            answers << type + QLatin1Char('|') + password;
        };

        auto *standard = new VLMSelectAccessTypeView(&screen, {}, record);
        QCOMPARE(standard->panel()->height(), 160);
        QStringList titles;
        for (QPushButton *button : standard->buttons())
            titles << button->text();
        QCOMPARE(titles, (QStringList{"公开", "密码访问", "内部公开"}));
        QTest::mouseClick(standard->panel(), Qt::LeftButton, {}, QPoint(5, 5)); // free panel area: nothing
        QVERIFY(answers.isEmpty());
        QTest::mouseClick(standard, Qt::LeftButton, {}, QPoint(2, 2)); // the dimmed cover: no choice
        QCOMPARE(answers, QStringList{"|"});

        QPointer<VLMSelectAccessTypeView> all = new VLMSelectAccessTypeView(&screen, {1, 2, 3, 4, 5}, record);
        QCOMPARE(all->panel()->height(), 260);
        QList<int> tops;
        for (QPushButton *button : all->buttons())
            tops << button->y();
        QCOMPARE(tops, (QList<int>{10, 60, 110, 160, 210}));
        all->selectBtnClick(2);
        QVERIFY(all->input());
        all->input()->okBtnClick(); // empty: refused, both stay
        QVERIFY(all->input());
        all->input()->backgroundClick(); // closed without a password: the chooser stays for another choice
        WAIT_VERIFY(!all->input());
        QCOMPARE(answers.size(), 1);
        all->selectBtnClick(2);
        all->input()->passwordField()->setText(QStringLiteral("pw1"));
        all->input()->okBtnClick();
        QCOMPARE(answers.last(), QStringLiteral("2|pw1"));
        WAIT_VERIFY(!all);
    }

    void dateAndTextSheets()
    {
        QStringList results;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1); // the picker drops the milliseconds
        VLMSelectDateController preset(QStringLiteral("2030-01-02 03:04:05"), [&](const QString &t) { results << t; });
        QVERIFY(preset.datePicker()->minimumDateTime() >= before);
        preset.sureBtnClick();
        QCOMPARE(results, QStringList{"2030-01-02 03:04:05"});
        VLMSelectDateController cancelled(QString(), [&](const QString &t) { results << t; });
        cancelled.datePicker()->setDateTime(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
        cancelled.cancelBtnClick();
        QCOMPARE(results.size(), 1);
        VLMSelectDateController now(QString(), [&](const QString &t) { results << t; });
        now.sureBtnClick();
        QCOMPARE(results.last().size(), 19);
        QVERIFY(QDateTime::fromString(results.last(), VLMSelectDateController::kFormat).isValid());

        VLMInputTxtController text(QStringLiteral("直播标题"), [&](const QString &t) { results << t; });
        text.show();
        text.submitBtnClick(); // empty: refused, stays open
        QVERIFY(text.isVisible());
        QCOMPARE(results.size(), 2);
        text.textView()->setPlainText(QStringLiteral("  \n "));
        text.submitBtnClick();
        QCOMPARE(results.last(), QStringLiteral("  \n "));
        QVERIFY(!text.isVisible());
    }

    void coverUploadFailures()
    {
        VLMCreateLiveViewController form(m_session, page(R"({"pushlivetype":1})"), {}, {});
        QSignalSpy loaded(&form, &VLMCreateLiveViewController::loaded);
        QSignalSpy uploaded(&form, &VLMCreateLiveViewController::coverUploaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));
        m_standin.http().addFault(QStringLiteral("/api/v1/uploadimg"),
                                  standin::Fault::apiError(500, QStringLiteral("图片太大")));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        form.pictureTakerDidEnd(picture);
        QVERIFY(uploaded.wait(TestSupport::timeoutMs()));
        QVERIFY(form.dataSource().first().value.isEmpty());
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("图片太大"));
        form.pictureTakerDidEnd(QImage()); // cancelled: nothing sent
        TestSupport::quietWindow(50);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v1/uploadimg")).size(), 1);
    }

    void createAnInteractiveAndAPasswordLive_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("access");
        QTest::newRow("interactive live")
            << R"({"pushlivetype":2,"disease":{"visible":1},"disease_ids":"","zhubo_id":"10001","zhuchiren_ids":"10002",
                  "accesstype":{"visible":1,"type":1,"passwrod":"","option":[1,2,5]}})"
            << 1;
        QTest::newRow("password teaching live")
            << R"({"pushlivetype":"0","disease":{"visible":"1"},"disease_ids":"3"})" << 2;
    }
    void createAnInteractiveAndAPasswordLive()
    {
        QFETCH(QString, data);
        QFETCH(int, access);
        const QString title = QStringLiteral("心衰新进展 %1").arg(access);

        // The company settings, as the bridge asks them first.
        auto settings = std::make_shared<TestSupport::Outcome>();
        VLMCreateLiveDataEngine::companySeeting(QStringLiteral("9001"), nullptr, TestSupport::recorder(settings));
        WAIT_COMPARE(settings->calls, 1);
        QStringList created;
        VLMCreateLiveViewController form(m_session, page(data.toUtf8().constData()),
                                         settings->reply.value(QStringLiteral("data")).toObject(),
                                         [&](const QString &text) { created << text; });
        form.resize(350, 700);
        form.show();
        QSignalSpy loaded(&form, &VLMCreateLiveViewController::loaded);
        QVERIFY(loaded.wait(TestSupport::timeoutMs()));

        // The cover: the picked pixels go up, the server's thumbnails come back.
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QSignalSpy uploaded(&form, &VLMCreateLiveViewController::coverUploaded);
        form.pictureTakerDidEnd(picture);
        QVERIFY(uploaded.wait(TestSupport::timeoutMs()));
        QVERIFY(!form.dataSource().first().img_thumb.isEmpty());
        const standin::Request upload = m_standin.http().requestsFor(QStringLiteral("/api/v1/uploadimg")).last();
        QVERIFY(!upload.has(QStringLiteral("language")));
        QCOMPARE(upload.param(QStringLiteral("option")), QStringLiteral("crop"));
        QCOMPARE(upload.files.size(), 1);
        QCOMPARE(upload.files.first().fileName, QStringLiteral("test.jpg"));
        QCOMPARE(QImage::fromData(upload.files.first().data).size(), QSize(1200, 800));

        form.submitbtnClick();
        QCOMPARE(m_alerts.last(), QStringLiteral("直播标题不能为空"));

        form.rowClicked(form.rowWithKey(QStringLiteral("title")));
        auto *text = shownSheet<VLMInputTxtController>(&form);
        QVERIFY(text);
        text->textView()->setPlainText(title);
        text->submitBtnClick();

        form.rowClicked(form.rowWithKey(QStringLiteral("disease_ids")));
        auto *diseases = shownSheet<VLMDiseaseViewController>(&form);
        QVERIFY(diseases);
        diseases->selectItem(0);
        diseases->submitBtnClick();
        const QString departmentIds = form.dataSource().at(form.rowWithKey(QStringLiteral("disease_ids"))).value;
        QVERIFY(departmentIds.split(QLatin1Char(',')).contains(QLatin1String("1")));

        if (form.rowWithKey(QStringLiteral("speak_ids")) >= 0) {
            form.rowClicked(form.rowWithKey(QStringLiteral("speak_ids")));
            auto *speakers = shownSheet<VLMSelectSpeakerController>(&form);
            QVERIFY(speakers);
            QSignalSpy speakersLoaded(speakers, &VLMSelectSpeakerController::loaded);
            QVERIFY(speakersLoaded.wait(TestSupport::timeoutMs()));
            speakers->selectRow(1);
            speakers->submitBtnClick();
            QCOMPARE(form.dataSource().at(form.rowWithKey(QStringLiteral("speak_ids"))).value, QStringLiteral("40101"));
        }

        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        for (const auto &[key, when] : {std::pair{"end_time", start.addSecs(3600)},
                                        std::pair{"start_time", start.addSecs(7200)}, std::pair{"start_time", start}}) {
            form.rowClicked(form.rowWithKey(QLatin1String(key)));
            auto *picker = shownSheet<VLMSelectDateController>(&form);
            QVERIFY(picker);
            picker->datePicker()->setDateTime(when);
            picker->sureBtnClick();
        }
        // The start two hours in was refused: the start is the one an hour before the end.
        QCOMPARE(form.dataSource().at(form.rowWithKey(QStringLiteral("start_time"))).value,
                 start.toString(VLMSelectDateController::kFormat));

        form.rowClicked(form.rowWithKey(QStringLiteral("access_type")));
        QVERIFY(form.selectAccessType());
        form.rowClicked(form.rowWithKey(QStringLiteral("access_type"))); // already open: nothing
        form.selectAccessType()->selectBtnClick(access);
        if (access == 2) {
            form.selectAccessType()->input()->passwordField()->setText(QStringLiteral("k7-pass"));
            form.selectAccessType()->input()->okBtnClick();
        }
        const VLMCreateLiveModel accessRow = form.dataSource().at(form.rowWithKey(QStringLiteral("access_type")));
        QVERIFY(!accessRow.rightStr.contains(QLatin1String("k7-pass")));

        QSignalSpy submitted(&form, &VLMCreateLiveViewController::submitted);
        form.submitbtnClick();
        QVERIFY(submitted.wait(TestSupport::timeoutMs()));
        QCOMPARE(created, QStringList{"创建成功"});
        const standin::Request request = m_standin.http().requestsFor(QStringLiteral("/api/v1/live/create")).last();
        QCOMPARE(request.param(QStringLiteral("title")), title);
        QCOMPARE(request.param(QStringLiteral("access_type")), QString::number(access));
        QCOMPARE(request.param(QStringLiteral("zs_watch_password")),
                 access == 2 ? QStringLiteral("k7-pass") : QString());

        // The new live: first among the created lives, and in its department's catalog.
        VLMMyCreatLiveController mine(m_session, m_windows);
        QSignalSpy mineLoaded(&mine, &VLMMyCreatLiveController::loaded);
        QVERIFY(mineLoaded.wait(TestSupport::timeoutMs()));
        QVERIFY(!mine.dataSource().isEmpty());
        QCOMPARE(mine.dataSource().first().title, title);
        VLMAllLiveController catalog(m_session, m_windows,
                                     QStringLiteral(R"({"data":{"topmenu":[{"id":1,"title":"心内科"}]}})"));
        QSignalSpy catalogLoaded(&catalog, &VLMAllLiveController::loaded);
        QVERIFY(catalogLoaded.wait(TestSupport::timeoutMs()));
        bool listed = false;
        for (const VLMLiveVideoModel &row : catalog.model()->rows())
            for (const VLMLiveListCellModel &entry : row.data)
                listed = listed || entry.title == title;
        QVERIFY(listed);
    }

private:
    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    LaunchRecorder m_windows;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_MAIN(TstCreate)
#include "tst_create.moc"
