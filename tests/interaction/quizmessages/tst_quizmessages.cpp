// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The quiz records and what a receiver reads from them, the survey models' mapping, and the quiz rows and banner.
#include "TestWaits.h"
#include "interaction/quiz/VLMQuizMessages.h"
#include "interaction/quiz/VLMQuizViews.h"

#include "core/session/LiveContext.h"

#include "../../signalling/common/RoomDemoLive.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTest>

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

VLMOptionModel option(const char *id, const char *statistics = nullptr)
{
    VLMOptionModel o;
    o._id = QLatin1String(id);
    o.title = QStringLiteral("选项") + QLatin1String(id);
    if (statistics)
        o.options_count = object(statistics);
    return o;
}

} // namespace

class TstQuizMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_live.setLiveInfo(roomtest::demoLive(true), QStringLiteral("10001")); // host 10001, compere 10002
    }

    void modelsMapNumbersAndWriteBackTheirKeys()
    {
        const auto question = JsonModel::fromJson<VLMQuestionModel>(
            object(R"({"id":6031,"survey_id":603,"options":[{"id":1,"isrightkey":1},"x"]})"));
        QVERIFY(question);
        QCOMPARE(question->_id, QStringLiteral("6031"));
        QCOMPARE(question->options.size(), 1);
        QVERIFY(question->options.first().isSelect.isNull());
        const auto survey = JsonModel::fromJson<VLMSurveyModel>(object(R"({"id":"7","title":"t","release":"1"})"));
        QVERIFY(survey && survey->type_text.isNull());
        const QJsonObject written = JsonModel::toJson(*survey);
        QCOMPARE(written, object(R"({"id":"7","title":"t","release":"1"})"));
        QVERIFY(!JsonModel::toJson(VLMSurveyModel{}).contains(QStringLiteral("release")));
    }

    void ratio_data()
    {
        QTest::addColumn<QString>("statistics");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("no statistics") << QString() << "0";
        QTest::newRow("three of four") << R"({"yes_count":3,"wrong_count":1,"options_count":{"a":3}})"
                                       << "75";
        QTest::newRow("one of three") << R"({"yes_count":"2","wrong_count":"1","options_count":{"a":"1"}})"
                                      << "33";
        QTest::newRow("half to even, down") << R"({"yes_count":200,"wrong_count":0,"options_count":{"a":1}})"
                                            << "0";
        QTest::newRow("half to even, up") << R"({"yes_count":8,"wrong_count":0,"options_count":{"a":1}})"
                                          << "12";
        QTest::newRow("no answers") << R"({"yes_count":0,"wrong_count":0,"options_count":{}})"
                                    << "0";
        QTest::newRow("option absent") << R"({"yes_count":1,"wrong_count":1,"options_count":{}})"
                                       << "0";
    }

    void ratio()
    {
        QFETCH(QString, statistics);
        QFETCH(QString, ratio);
        const QByteArray utf8 = statistics.toUtf8();
        QCOMPARE(QuizMessages::ratioText(option("a", statistics.isEmpty() ? nullptr : utf8.constData())), ratio);
    }

    void questionAndResultRecords()
    {
        VLMQuestionModel q;
        q._id = QStringLiteral("6033");
        q.survey_id = QStringLiteral("603");
        q.title = QStringLiteral("题");
        q.type = QStringLiteral("1");
        q.options = {option("a", R"({"yes_count":3,"wrong_count":1,"options_count":{"a":3,"b":1}})"), option("b")};
        q.options[0].isrightkey = QStringLiteral("1");
        q.options[0].sort = QStringLiteral("1");
        // The third question of ten: 3 when pushed, 2 in its result; no score, no "tscore".
        const QJsonObject pushed = QuizMessages::questionRecord(q, 10, 3, 10, 1000.5, false);
        QCOMPARE(pushed.value(QStringLiteral("current")).toInt(), 3);
        QCOMPARE(pushed.value(QStringLiteral("total")).toInt(), 10);
        QCOMPARE(pushed.value(QStringLiteral("servertime")).toDouble(), 1000.5);
        QVERIFY(!pushed.contains(QStringLiteral("tscore")) && !pushed.contains(QStringLiteral("result")));
        QVERIFY(!pushed.contains(QStringLiteral("introduction")));
        QCOMPARE(pushed.value(QStringLiteral("options")).toArray().at(0).toObject(),
                 object(R"({"id":"a","sort":"1","title":"选项a"})"));
        const QJsonObject result = QuizMessages::questionRecord(q, 10, 2, 10, 1000, true);
        QCOMPARE(result.value(QStringLiteral("current")).toInt(), 2);
        QCOMPARE(result.value(QStringLiteral("result")).toInt(), 1);
        const QJsonArray options = result.value(QStringLiteral("options")).toArray();
        QCOMPARE(options.at(0)[QStringLiteral("ratio")].toString(), QStringLiteral("75"));
        QCOMPARE(options.at(0)[QStringLiteral("isrightkey")].toInt(), 1);
        QCOMPARE(options.at(1)[QStringLiteral("ratio")].toString(), QStringLiteral("0"));
        QCOMPARE(options.at(1)[QStringLiteral("isrightkey")].toInt(), 0);
        q.yes_t_score = QStringLiteral("10");
        QCOMPARE(QuizMessages::questionRecord(q, 1, 1, 5, 0, false).value(QStringLiteral("tscore")).toObject(),
                 object(R"({"yes":"10"})"));
    }

    void countdown_data()
    {
        QTest::addColumn<double>("sentAgo"); // seconds on the server clock between sending and now
        QTest::addColumn<QJsonValue>("validity");
        QTest::addColumn<int>("expected"); // -1: no countdown
        QTest::newRow("long past") << 100.0 << QJsonValue(30) << -1;
        QTest::newRow("2.5 s left") << 27.5 << QJsonValue(30) << 2;
        QTest::newRow("exactly 2 s left") << 28.0 << QJsonValue(30) << -1;
        QTest::newRow("text validity") << 5.0 << QJsonValue(QStringLiteral("30")) << 25;
        // A record from the future claims no more than its own answering time ...
        QTest::newRow("future record") << -5000.0 << QJsonValue(20) << 20;
        // ... and no record covers the window for longer than the ceiling.
        QTest::newRow("huge validity") << 0.0 << QJsonValue(1e9) << QuizMessages::kMaxCountdownSeconds;
        QTest::newRow("no validity") << 0.0 << QJsonValue() << -1;
    }

    void countdown()
    {
        QFETCH(double, sentAgo);
        QFETCH(QJsonValue, validity);
        QFETCH(int, expected);
        const double localNow = 1'700'000'000;
        const float difference = 30; // the server clock is 30 s ahead
        const QJsonObject record{
            {QStringLiteral("question"), QJsonObject{{QStringLiteral("validitytime"), validity},
                                                     {QStringLiteral("servertime"), localNow + 30 - sentAgo}}}};
        const std::optional<int> seconds = QuizMessages::countdownFor(record, localNow, difference);
        QCOMPARE(seconds.value_or(-1), expected);
    }

    void receivedRecordsOnlyFromHostOrCompere_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("taken");
        QTest::newRow("host") << R"({"layout_sync_data":{"layout":"livequestionend","send_user_id":"10001"}})" << true;
        QTest::newRow("compere as number")
            << R"({"layout_sync_data":{"layout":"normal","send_user_id":10002}})" << true;
        QTest::newRow("viewer") << R"({"layout_sync_data":{"layout":"livequestion","send_user_id":"10005"}})" << false;
        QTest::newRow("no sender") << R"({"layout_sync_data":{"layout":"livequestion"}})" << false;
        QTest::newRow("success reply") << R"({"layout_sync_data":{"layout":"normal","send_user_id":"10001"},
                                               "layout_sync_success":{}})"
                                       << false;
    }

    void receivedRecordsOnlyFromHostOrCompere()
    {
        QFETCH(QString, data);
        QFETCH(bool, taken);
        QCOMPARE(QuizMessages::receivedRecord(object(data.toUtf8().constData()), m_live).has_value(), taken);
    }

    void numbersAndTextsAlike()
    {
        QCOMPARE(QuizMessages::textOf(QJsonValue(2)), QStringLiteral("2"));
        QCOMPARE(QuizMessages::textOf(QJsonValue(QStringLiteral("2"))), QStringLiteral("2"));
        QVERIFY(!QuizMessages::numberOf(QJsonValue(QStringLiteral("abc"))));
    }

    void optionRows()
    {
        VLMAnswerTableCell cell;
        cell.resize(400, 60);
        cell.setIndex(2);
        VLMOptionModel o = option("c");
        o.isrightkey = QStringLiteral("1");
        cell.setOption(o);
        QCOMPARE(cell.titleLabel()->text(), QStringLiteral("C:选项c"));
        QVERIFY(!cell.rightMark()->isVisibleTo(&cell)); // no mark before the statistics
        QVERIFY(cell.progressLabel()->text().isEmpty());
        o.options_count = object(R"({"yes_count":3,"wrong_count":1,"options_count":{"c":3}})");
        cell.setOption(o);
        // The right answer is marked by a picture beside its title, drawn in the brand colour (an emoji in the text
        // drew as an empty box); the title itself stays the option's text.
        QCOMPARE(cell.titleLabel()->text(), QStringLiteral("C:选项c"));
        QVERIFY(cell.rightMark()->isVisibleTo(&cell));
        QVERIFY(cell.rightMark()->text().isEmpty());
        const QImage mark = cell.rightMark()->pixmap().toImage();
        int brand = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) {
                const QColor c = mark.pixelColor(x, y);
                brand +=
                    c.alpha() > 200 && qAbs(c.red() - 0) < 30 && qAbs(c.green() - 148) < 30 && qAbs(c.blue() - 140) < 30
                        ? 1
                        : 0;
            }
        QVERIFY2(brand > mark.width() * mark.height() / 5, qPrintable(QString::number(brand)));
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        QVERIFY(cell.rightMark()->geometry().left() > cell.titleLabel()->geometry().right()); // beside the title
        VLMAnswerTableCell wrong;
        VLMOptionModel other = option("d");
        other.options_count = o.options_count;
        wrong.setOption(other);
        QVERIFY(!wrong.rightMark()->isVisibleTo(&wrong));
        QCOMPARE(cell.progressLabel()->text(), QStringLiteral("3 \n  75 %"));
        QCOMPARE(cell.barFraction(), 0.75);
        o.options_count = object(R"({"yes_count":0,"wrong_count":0,"options_count":{}})");
        cell.setOption(o);
        QCOMPARE(cell.progressLabel()->text(), QStringLiteral("0 \n  0 %"));
        QCOMPARE(cell.barFraction(), 0.0);

        // Titles of megabytes are shown cut, and so is a text sent in place of a count.
        o.title = QString(2000 * 1000, QChar(u'题'));
        o.options_count.reset();
        cell.setOption(o);
        const QString cut = QString(QuizViews::kMaxShownTitleChars - 1, QChar(u'题')) + QChar(0x2026);
        QCOMPARE(cell.titleLabel()->text(), QStringLiteral("C:") + cut);
        VLMSurveyTableCell row;
        VLMSurveyModel survey;
        survey.type_text = QStringLiteral("单选");
        survey.title = o.title;
        row.setSurvey(survey);
        QCOMPARE(row.titleLabel()->text(), QStringLiteral("[单选]") + cut);
        VLMPushView banner;
        banner.refreshProgressWith(QJsonObject{{QStringLiteral("yes_count"), QString(100000, QLatin1Char('x'))},
                                               {QStringLiteral("wrong_count"), 2}});
        QCOMPARE(banner.resultLabel()->text(), QStringLiteral("答对：%1…，答错：2，总人数：2")
                                                   .arg(QString(QuizViews::kMaxShownCountChars - 1, QLatin1Char('x'))));
    }

    // The banner shows each count as it came; only whole counts in range make up the total, so a count of 1e300 or
    // one beyond the 64-bit range is never turned into an integer.
    void bannerCounts_data()
    {
        QTest::addColumn<QString>("statistics");
        QTest::addColumn<QString>("shown");
        QTest::newRow("numbers and texts") << R"({"yes_count":"3","wrong_count":1})"
                                           << "答对：3，答错：1，总人数：4";
        QTest::newRow("largest counts") << R"({"yes_count":9007199254740991,"wrong_count":"9007199254740991"})"
                                        << "答对：9007199254740991，答错：9007199254740991，总人数：18014398509481982";
        QTest::newRow("huge number") << R"({"yes_count":1e300,"wrong_count":2})"
                                     << "答对：1e+300，答错：2，总人数：2";
        QTest::newRow("beyond 64 bits") << R"({"yes_count":3,"wrong_count":1e19})"
                                        << "答对：3，答错：1e+19，总人数：3";
        QTest::newRow("just past the largest") << R"({"yes_count":9007199254740992,"wrong_count":1})"
                                               << "答对：9007199254740992，答错：1，总人数：1";
        QTest::newRow("huge text") << R"({"yes_count":"1e300","wrong_count":2})"
                                   << "答对：1e300，答错：2，总人数：2";
        QTest::newRow("fraction") << R"({"yes_count":2.5,"wrong_count":1})"
                                  << "答对：2.5，答错：1，总人数：1";
        QTest::newRow("negative") << R"({"yes_count":-5,"wrong_count":1})"
                                  << "答对：-5，答错：1，总人数：1";
    }

    void bannerCounts()
    {
        QFETCH(QString, statistics);
        QFETCH(QString, shown);
        VLMPushView banner;
        banner.refreshProgressWith(object(statistics.toUtf8().constData()));
        QCOMPARE(banner.resultLabel()->text(), shown);
    }

    void bannerCountsDownOnceAndTakesClicks()
    {
        VLMPushView banner;
        int ended = 0;
        QStringList shown;
        banner.setTimeEndBlock([&] { ++ended; });
        banner.setTimes(3);
        shown << banner.timeLabel()->text();
        WAIT_COMPARE(ended, 1);
        QCOMPARE(banner.timeLabel()->text(), QStringLiteral("倒计时 0 秒"));
        QVERIFY(!banner.running());
        TestSupport::quietWindow(1200);
        QCOMPARE(ended, 1);
        QCOMPARE(shown.first(), QStringLiteral("倒计时 3 秒"));
        banner.refreshProgressWith(object(R"({"yes_count":"3","wrong_count":1})"));
        QCOMPARE(banner.resultLabel()->text(), QStringLiteral("答对：3，答错：1，总人数：4"));
    }

private:
    LiveContext m_live;
};

QTEST_MAIN(TstQuizMessages)
#include "tst_quizmessages.moc"
