// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/tools/PlatformHelpers.h"
#include "core/ui/QDNumberField.h"
#include "core/ui/QDNumberFormatter.h"
#include "core/ui/VLMBaseViewController.h"
#include "core/ui/VLMTextField.h"

#include <QIntValidator>
#include <QTest>
#include <QTimeZone>

namespace {
// Checks number entry, text field painting, controller log messages, timestamp text and path
// conversion by comparing results with fixed values. The editing rule is tried twice: straight on
// the formatter with rows of text, then through a field driven by key events and inserts. Painting
// is judged by sampling pixels of a grabbed widget, with a small tolerance per colour channel.
// Where a log message is expected, it is registered before the call that prints it, since Qt Test
// fails a test whose registered message never arrives. Each test builds its own objects, so no
// state passes between them.
class LoginTab : public VLMBaseViewController {
    Q_OBJECT
public:
    using VLMBaseViewController::VLMBaseViewController;
};

// Compares channel by channel with a difference below 8, so 200 matches 207 but not 208. Alpha is
// ignored.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so column names and types must match the QFETCH
// lines.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // The edit rule on its own: current text, proposed text, max.
    void numberRule_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<quint64>("max");
        QTest::addColumn<bool>("accepted");
        const quint64 big = QDNumberFormatter::kDefaultMax;
        QTest::newRow("type 1") << ""
                                << "1" << 100ull << true;
        QTest::newRow("type 10") << "1"
                                 << "10" << 100ull << true;
        QTest::newRow("type 100") << "10"
                                  << "100" << 100ull << true;
        QTest::newRow("type 1000") << "100"
                                   << "1000" << 100ull << false;
        QTest::newRow("minus") << ""
                               << "-" << 100ull << false;
        QTest::newRow("minus before digits") << "5"
                                             << "-5" << 100ull << false;
        QTest::newRow("letter") << ""
                                << "a" << 100ull << false;
        QTest::newRow("paste 12a") << ""
                                   << "12a" << 100ull << false;
        QTest::newRow("digit replaced by letter") << "12"
                                                  << "1a" << 100ull << false;
        // Shortening the text is no free pass: the result must still be all digits.
        QTest::newRow("shorter but a letter") << "123"
                                              << "1a" << 100ull << false;
        QTest::newRow("digit replaced by digit") << "12"
                                                 << "15" << 100ull << true;
        // The length stays at two, so the value itself has to be compared: 99 is above 50.
        QTest::newRow("replaced above max") << "12"
                                            << "99" << 50ull << false;
        QTest::newRow("delete last") << "100"
                                     << "10" << 100ull << true;
        QTest::newRow("delete middle") << "123"
                                       << "13" << 100ull << true;
        QTest::newRow("delete all") << "100"
                                    << "" << 100ull << true;
        // Leading zeros are allowed because the value counts, here 7 against 100.
        QTest::newRow("leading zeros") << ""
                                       << "007" << 100ull << true;
        QTest::newRow("space") << "1"
                               << "1 " << 100ull << false;
        // QChar::isDigit is true for this character and the next row's, yet only 0 to 9 may pass.
        QTest::newRow("other script digit") << "" << QStringLiteral("\u0663") << 100ull << false;
        QTest::newRow("full-width digit") << "" << QStringLiteral("\uFF11") << 100ull << false;
        QTest::newRow("largest default") << "922337203685477580"
                                         << "9223372036854775807" << big << true;
        // One above the default maximum still fits in quint64, so this row tests the limit and not
        // overflow.
        QTest::newRow("above default") << "922337203685477580"
                                       << "9223372036854775808" << big << false;
        // Twenty nines exceed 18446744073709551615, the largest quint64. With max at that same
        // value, a number that wrapped round would pass the limit, so the failed conversion must
        // itself cause the refusal.
        QTest::newRow("beyond 64 bits") << "9999999999999999999"
                                        << "99999999999999999999" << ~0ull << false;
    }
    void numberRule()
    {
        QFETCH(QString, current);
        QFETCH(QString, proposed);
        QFETCH(quint64, max);
        QFETCH(bool, accepted);
        QDNumberFormatter formatter;
        formatter.setMax(max);
        // The proposed text goes first and the current text second, the reverse of the table's
        // columns.
        QCOMPARE(formatter.isPartialStringValid(proposed, current), accepted);
    }

    // The rule as a user meets it through the keyboard and pasting.
    void numberFieldEditing()
    {
        QDNumberField field;
        QCOMPARE(field.max(), 9223372036854775807ull);
        field.setMax(100);
        field.show();

        // 1, 10 and 100 are taken in turn; the last 0 would make 1000, above 100, and is dropped
        // without disturbing the text.
        QTest::keyClicks(&field, QStringLiteral("1000"));
        QCOMPARE(field.text(), QStringLiteral("100"));
        QTest::keyClicks(&field, QStringLiteral("-a"));
        QCOMPARE(field.text(), QStringLiteral("100"));

        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("10"));

        // Replacing the selected digit by a letter is refused, by a digit accepted.
        field.setSelection(1, 1);
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("10"));
        // Selects the second digit again, so the 5 replaces it whatever the refused key did to the
        // selection.
        field.setSelection(1, 1);
        QTest::keyClicks(&field, QStringLiteral("5"));
        QCOMPARE(field.text(), QStringLiteral("15"));

        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QCOMPARE(field.text(), QString());

        // A refused insert is dropped whole: the leading 12 is not kept.
        field.insert(QStringLiteral("12a")); // what a paste does
        QCOMPARE(field.text(), QString());
        field.insert(QStringLiteral("42"));
        QCOMPARE(field.text(), QStringLiteral("42"));

        QVERIFY(!field.testAttribute(Qt::WA_InputMethodEnabled));
    }

    void numberFieldKeepsItsFormatter()
    {
        QDNumberField field;
        QDNumberFormatter *own = field.formatter();
        QIntValidator other;
        QTest::ignoreMessage(QtDebugMsg, "Can't change formatter");
        field.setFormatter(&other);
        QCOMPARE(field.formatter(), own);
        // QLineEdit checks edits through validator(), so it must still be the field's own
        // formatter too.
        QCOMPARE(field.validator(), own);
    }

    void textFieldBackground_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("smallCorner");
        // An invalid colour stands for never calling setBgColor, so the field's default fill is
        // expected. Radius 0, like a negative one, still gives the small rounded corner.
        QTest::newRow("defaults") << 0 << QColor() << true;
        QTest::newRow("negative radius") << -3 << QColor(Qt::blue) << true;
        QTest::newRow("large radius") << 14 << QColor(200, 30, 30) << false;
    }
    void textFieldBackground()
    {
        QFETCH(int, radius);
        QFETCH(QColor, color);
        QFETCH(bool, smallCorner);
        VLMTextField field;
        field.resize(120, 40);
        if (color.isValid()) {
            // Registered only when setBgColor is called, as an unmet message would fail the row.
            // Blue, for example, is logged as ==oo==:#ff0000ff.
            QTest::ignoreMessage(QtDebugMsg, qPrintable("==oo==:" + color.name(QColor::HexArgb)));
            field.setBgColor(color);
        }
        field.setBgRadius(radius);
        const QColor expected = color.isValid() ? color : QColor(90, 185, 14);

        // The sampled positions assume one image pixel per point; (60, 20) is then the middle of
        // the 120 by 40 field.
        const QImage image = field.grab().toImage();
        QVERIFY(near(image.pixelColor(60, 20), expected));
        QVERIFY(!near(image.pixelColor(0, 0), expected)); // corners are rounded
        // Just past a 5-point corner the top edge is filled; a larger radius still curves there.
        QCOMPARE(near(image.pixelColor(7, 1), expected), smallCorner);
        // The last row stays unfilled.
        QVERIFY(!near(image.pixelColor(60, 39), expected));
    }

    void baseViewControllerLogs()
    {
        QTest::ignoreMessage(QtDebugMsg, "===创建:LoginTab");
        auto *tab = new LoginTab;
        // Lets work queued during construction run while the tab still exists.
        QCoreApplication::processEvents();
        QTest::ignoreMessage(QtDebugMsg, "===:LoginTab dealloc");
        delete tab;
    }

    void timestamp_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0ll << "0";
        QTest::newRow("rounded up") << 1600ll << "2";
        QTest::newRow("rounded down") << 1400ll << "1";
        // Rounding goes to the nearest second below zero too: -1.6 becomes -2, where truncation
        // would give -1.
        QTest::newRow("before 1970") << -1600ll << "-2";
        QTest::newRow("today") << 1700000000123ll << "1700000000";
    }
    void timestamp()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, text);
        QCOMPARE(PlatformHelpers::timestamp(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())), text);
        // The time zone the date is shown in does not matter.
        QCOMPARE(PlatformHelpers::timestamp(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(3600 * 8))), text);
    }

    void quartzPath()
    {
        // No elements gives an empty optional, not an empty path.
        QVERIFY(!PlatformHelpers::quartzPath({}).has_value());

        using E = PlatformHelpers::PathElement;
        // Each element lists its end point before its two control points, whereas QPainterPath
        // stores a curve as both control points and then the end. So {10, 10}, {12, 2}, {12, 8}
        // comes out as (12, 2), (12, 8), (10, 10) at indexes 2 to 4.
        const QList<E> elements{{E::Type::MoveTo, {0, 0}, {}, {}},
                                {E::Type::LineTo, {10, 0}, {}, {}},
                                {E::Type::CurveTo, {10, 10}, {12, 2}, {12, 8}},
                                {E::Type::ClosePath, {}, {}, {}}};
        const auto path = PlatformHelpers::quartzPath(elements);
        // A failed check leaves the test here, so the path is not dereferenced without a value.
        QVERIFY(path);
        QCOMPARE(path->elementCount(), 6); // move, line, curve with two control points, closing line
        QCOMPARE(path->elementAt(0).type, QPainterPath::MoveToElement);
        QCOMPARE(path->elementAt(1).type, QPainterPath::LineToElement);
        QCOMPARE(path->elementAt(2).type, QPainterPath::CurveToElement);
        QCOMPARE(QPointF(path->elementAt(2)), QPointF(12, 2));
        QCOMPARE(QPointF(path->elementAt(3)), QPointF(12, 8));
        QCOMPARE(QPointF(path->elementAt(4)), QPointF(10, 10));
        // Closing adds a line back to the start because the curve ended at (10, 10), away from (0,
        // 0).
        QCOMPARE(QPointF(path->elementAt(5)), QPointF(0, 0));
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
