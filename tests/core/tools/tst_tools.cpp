// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/tools/PZTools.h"
#include "core/tools/PlatformHelpers.h"
#include "core/tools/TextLines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

namespace {
// Pixels of the grabbed widget that are close to the colour.
int pixelsNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) < 40 && std::abs(p.green() - color.green()) < 40
                && std::abs(p.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}
} // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void digests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha256");
        QTest::newRow("empty") << QString() << "d41d8cd98f00b204e9800998ecf8427e"
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << "abc"
                             << "900150983cd24fb0d6963f7d28e17f72"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // Non-ASCII text is digested as UTF-8, so no character is lost.
        QTest::newRow("chinese") << QStringLiteral("王") << "891b65a1d17061b6429e901cea6c020b"
                                 << "3399a0e651ad104cd1f53cd0c44d08b70c6c2e8e1eba56f2d244368264322118";
        QTest::newRow("accented") << QStringLiteral("é") << "66ddcd97cfdeabb2f6fb8a999b4bc76f"
                                  << "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c";
    }
    void digests()
    {
        QFETCH(QString, text);
        QFETCH(QString, md5);
        QFETCH(QString, sha256);
        QCOMPARE(PZTools::md5(text), md5);
        QCOMPARE(PZTools::SHA256(text), sha256);
    }

    void jsonText()
    {
        const QString pretty = PZTools::dataTOjsonString(QJsonObject{{"a", 1}});
        QVERIFY(pretty.startsWith(QLatin1String("{\n")));
        QCOMPARE(PZTools::jsonStringToNSDictionary(pretty).toObject(), (QJsonObject{{"a", 1}}));

        const QJsonArray list{1, QStringLiteral("王")};
        QCOMPARE(PZTools::jsonStringToNSDictionary(PZTools::dataTOjsonString(list)).toArray(), list);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Got an error:"));
        QVERIFY(PZTools::dataTOjsonString(QJsonValue(3)).isNull());

        for (const QString &notJson :
             {QString(), QStringLiteral("abc"), QStringLiteral("{\"a\":"), QStringLiteral("<html></html>")})
            QVERIFY2(PZTools::jsonStringToNSDictionary(notJson).isUndefined(), qPrintable(notJson));
    }

    void strOrEmpty()
    {
        QCOMPARE(PZTools::strOrEmpty(QVariant()), QString(""));
        QVERIFY(!PZTools::strOrEmpty(QVariant()).isNull());
        QCOMPARE(PZTools::strOrEmpty(QVariant::fromValue(nullptr)), QString(""));
        QCOMPARE(PZTools::strOrEmpty(QJsonValue(QJsonValue::Null)), QString(""));
        QCOMPARE(PZTools::strOrEmpty(QJsonValue(QJsonValue::Undefined)), QString(""));
        QCOMPARE(PZTools::strOrEmpty(QVariant(QStringLiteral("王"))), QStringLiteral("王"));
        QCOMPARE(PZTools::strOrEmpty(QJsonValue(12)), QStringLiteral("12"));
    }

    void trimming()
    {
        QCOMPARE(PZTools::deleteSWspaceAndBreak(QStringLiteral(" \t\r\n a b\n\u3000")), QStringLiteral("a b"));
        QCOMPARE(PZTools::deleteSWspaceAndBreak(QStringLiteral("\n\n")), QString());
    }

    void language_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        const QString zh = QStringLiteral("zh_CN");
        const QString en = QStringLiteral("en_US");
        QTest::newRow("full tag") << QStringList{"zh-Hans-CN"} << zh;
        QTest::newRow("qt on linux") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << zh;
        QTest::newRow("posix form") << QStringList{"zh_CN.UTF-8"} << zh;
        QTest::newRow("odd case") << QStringList{"ZH-hans-cn"} << zh;
        QTest::newRow("script without region") << QStringList{"zh-Hans"} << en;
        QTest::newRow("bare chinese") << QStringList{"zh"} << en;
        QTest::newRow("taiwan") << QStringList{"zh-TW"} << en;
        QTest::newRow("traditional in china") << QStringList{"zh-Hant-CN"} << en;
        QTest::newRow("singapore") << QStringList{"zh-SG"} << en;
        QTest::newRow("english first") << QStringList{"en-US", "zh-CN"} << en;
        QTest::newRow("C locale") << QStringList{"C"} << en;
        QTest::newRow("none") << QStringList{} << en;
    }
    void language()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(PZTools::languageForPreferredLanguages(preferred), language);
    }

    void versionAndTime()
    {
        QCOMPARE(PZTools::getAppVersion(), QStringLiteral(VELMORA_VERSION));
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        QCOMPARE(PZTools::getAppVersion(), QStringLiteral("9.8.7"));
        QCoreApplication::setApplicationVersion(QString());

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1); // the text has whole seconds
        const QString now = PZTools::getCurrentTime();
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(now).hasMatch());
        const QDateTime parsed = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(parsed >= before && parsed <= QDateTime::currentDateTime());
    }

    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two letters") << "a.b-c@mail.cn" << true;
        QTest::newRow("four letters") << "x_y%z+1@host.info" << true;
        QTest::newRow("subdomain") << "me@a.b.example.com" << true;
        QTest::newRow("six letters") << "me@host.museum" << false;
        QTest::newRow("one letter") << "me@host.c" << false;
        QTest::newRow("no dot after at") << "me@localhost" << false;
        QTest::newRow("no at") << "me.host.com" << false;
        QTest::newRow("text around") << "mail me@host.com now" << false;
        QTest::newRow("trailing line") << "me@host.com\nx" << false;
        QTest::newRow("non-ascii user") << QStringLiteral("王@host.com") << false;
        QTest::newRow("empty") << "" << false;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(PZTools::validateEmail(text), valid);
    }

    void colorToText_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("fractions cut") << QColor::fromRgbF(1.0f, 0.04f, 0.0f) << "0xff0a00";
        QTest::newRow("black") << QColor(Qt::black) << "0x000000";
        QTest::newRow("8-bit") << QColor(10, 20, 30) << "0x0a141e";
        QTest::newRow("alpha ignored") << QColor(255, 255, 255, 10) << "0xffffff";
        QTest::newRow("hsv") << QColor::fromHsv(0, 255, 255) << "0xff0000";
        QTest::newRow("cmyk") << QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f) << "0xFFFFFF";
        QTest::newRow("invalid") << QColor() << "0xFFFFFF";
    }
    void colorToText()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(PZTools::stringFromColor(color), text);
    }

    void textToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("number");
        QTest::newRow("prefixed") << "0xff0a00" << 0xff0a00u;
        QTest::newRow("bare") << "ff0a00" << 0xff0a00u;
        QTest::newRow("upper prefix") << "0XFF0A00" << 0xff0a00u;
        QTest::newRow("spaces") << "  0x0a141e" << 0x0a141eu;
        QTest::newRow("stops at non-hex") << "12zz" << 0x12u;
        QTest::newRow("not hex") << "zz" << 0u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("capped") << "0x123456789" << 0xFFFFFFFFu;
    }
    void textToColor()
    {
        QFETCH(QString, text);
        QFETCH(quint32, number);
        QCOMPARE(PZTools::numberWithHexString(text), number);
        const QColor color = PZTools::colorWithString(text);
        QCOMPARE(color.alpha(), 255);
        QCOMPARE(color.rgb() & 0xFFFFFFu, number & 0xFFFFFFu);
    }

    void colourRoundTrip()
    {
        for (const QString &text : {QStringLiteral("0xff0a00"), QStringLiteral("0x000000"), QStringLiteral("0x7f80ff")})
            QCOMPARE(PZTools::stringFromColor(PZTools::colorWithString(text)), text);
        const QColor half = PZTools::colorWithRGBHex(0x336699, 0.5);
        QCOMPARE(half.red(), 0x33);
        QCOMPARE(half.green(), 0x66);
        QCOMPARE(half.blue(), 0x99);
        QCOMPARE(half.alpha(), 128);
    }

    // Level M holds 14 bytes in version 1 (21 modules) and needs version 2 (25 modules) for 15; level L would fit
    // 17 bytes into version 1, level Q only 11.
    void qrVersionAtLevelM_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modules");
        QTest::newRow("short") << "hello" << 21;
        QTest::newRow("12 bytes") << "abcdefghijkl" << 21;
        QTest::newRow("14 bytes") << "abcdefghijklmn" << 21;
        QTest::newRow("15 bytes") << "abcdefghijklmno" << 25;
        QTest::newRow("utf-8 bytes counted") << QStringLiteral("王王王王王") << 25; // 15 bytes
    }
    void qrVersionAtLevelM()
    {
        QFETCH(QString, text);
        QFETCH(int, modules);
        const QImage qr = PZTools::createQRForString(text);
        QCOMPARE(qr.size(), QSize(modules, modules));
        // Finder pattern in the top-left corner: dark ring row, then the light separator.
        for (int x = 0; x < 7; ++x)
            QCOMPARE(qGray(qr.pixel(x, 0)), 0);
        QCOMPARE(qGray(qr.pixel(7, 0)), 255);
        QCOMPARE(qGray(qr.pixel(1, 1)), 255);
    }

    void qrScaledAndColoured()
    {
        QVERIFY(PZTools::createQRForString(QString()).isNull());
        QVERIFY(PZTools::codeImageWithString(QString(), 100).isNull());

        const QImage sharp = PZTools::codeImageWithString(QStringLiteral("hello"), 210);
        QCOMPARE(sharp.size(), QSize(210, 210));
        for (int y = 0; y < sharp.height(); y += 3) {
            for (int x = 0; x < sharp.width(); x += 3) {
                const int grey = qGray(sharp.pixel(x, y));
                QVERIFY2(grey == 0 || grey == 255, "modules are not smoothed");
            }
        }
        QCOMPARE(qGray(sharp.pixel(9, 9)), 0);
        QCOMPARE(qGray(sharp.pixel(75, 5)), 255);

        const QImage coloured = PZTools::codeImageWithString(QStringLiteral("hello"), 210, QColor(0, 0, 255));
        QVERIFY(coloured.hasAlphaChannel());
        QCOMPARE(coloured.pixel(5, 5), qRgba(0, 0, 255, 255));
        QCOMPARE(qAlpha(coloured.pixel(75, 5)), 0);

        // The smaller scale wins for a non-square image.
        QImage wide(2, 1, QImage::Format_Grayscale8);
        wide.fill(0);
        QCOMPARE(PZTools::createNonInterpolatedUIImageFormCIImage(wide, 10).size(), QSize(10, 5));
        QVERIFY(PZTools::createNonInterpolatedUIImageFormCIImage(QImage(), 10).isNull());
    }

    // The title styling and the border are set independently and both stay in effect.
    void buttonTitleAndBorder()
    {
        QPushButton button(QStringLiteral("MMMM"));
        button.resize(200, 60);
        PlatformHelpers::borderWithCornerRadius(&button, 6, 2, QColor(0, 200, 0));
        PZTools::setButtonColor(&button, QColor(0, 0, 255), 30);
        QCOMPARE(button.font().pointSizeF(), 30.0);
        QVERIFY(button.styleSheet().contains(QLatin1String("border-radius: 6px")));
        QVERIFY(button.styleSheet().contains(QLatin1String("color: rgba(0, 0, 255, 255)")));
        const QImage blue = button.grab().toImage();
        QVERIFY(pixelsNear(blue, QColor(0, 0, 255)) > 20);
        QVERIFY(pixelsNear(blue, QColor(0, 200, 0)) > 20);

        // No colour means red; the category form styles the same way.
        PlatformHelpers::textColorWith(&button, QColor(), 14);
        QCOMPARE(button.font().pointSizeF(), 14.0);
        QVERIFY(button.styleSheet().contains(QLatin1String("color: rgba(255, 0, 0, 255)")));
        QCOMPARE(button.styleSheet().count(QLatin1String("color:")), 1);
        QVERIFY(button.styleSheet().contains(QLatin1String("border-radius: 6px")));
    }

    // The title helpers change the title's colour and font only; the rest of the button's own sheet stays.
    void buttonTitleKeepsTheOwnSheet_data()
    {
        QTest::addColumn<QString>("own");
        // A button paints its own background only when it has a border of its own.
        QTest::newRow("declarations") << QStringLiteral("background-color: rgb(250, 200, 0); border: none;");
        QTest::newRow("rules") << QStringLiteral("QPushButton { background-color: rgb(250, 200, 0); border: none; } "
                                                 "QPushButton:disabled { color: gray; }");
    }
    void buttonTitleKeepsTheOwnSheet()
    {
        QFETCH(QString, own);
        const QColor yellow(250, 200, 0);
        QPushButton button(QStringLiteral("MMMM"));
        button.resize(200, 60);
        button.setStyleSheet(own);
        PZTools::setButtonColor(&button, QColor(0, 0, 255), 30);
        QCOMPARE(button.font().pointSizeF(), 30.0);
        QImage image = button.grab().toImage();
        QVERIFY(pixelsNear(image, yellow) > 1000);
        QVERIFY(pixelsNear(image, QColor(0, 0, 255)) > 20);

        // Again, with a border: the previous title goes, the own sheet and the border stay.
        PlatformHelpers::borderWithCornerRadius(&button, 0, 3, QColor(0, 200, 0));
        PlatformHelpers::textColorWith(&button, QColor(230, 0, 230), 14);
        QCOMPARE(button.font().pointSizeF(), 14.0);
        QVERIFY(button.styleSheet().contains(QLatin1String("background-color: rgb(250, 200, 0)")));
        QCOMPARE(button.styleSheet().count(QLatin1String("rgba(0, 0, 255")), 0);
        image = button.grab().toImage();
        QVERIFY(pixelsNear(image, yellow) > 1000);
        QVERIFY(pixelsNear(image, QColor(230, 0, 230)) > 10);
        QVERIFY(pixelsNear(image, QColor(0, 200, 0)) > 20);
        QCOMPARE(pixelsNear(image, QColor(0, 0, 255)), 0);
    }

    // A text longer than its box is laid out only as far as it is shown, and one line more, and shows the lines
    // that laying all of it out gives: the same lines, the last one kept ending in "…". A text that fits shows whole.
    void fittedLinesAreLaidOutOnlyAsFarAsShown_data()
    {
        const auto repeated = [](const QString &piece, qsizetype length) {
            QString text;
            while (text.size() < length)
                text += piece;
            return text.left(length);
        };
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Chinese") << repeated(QStringLiteral("这是一段很长的粘贴文本，"), 3000) << true;
        QTest::newRow("words") << repeated(QStringLiteral("follow-up visit "), 3000) << true;
        QTest::newRow("no break") << QString(3000, QLatin1Char('x')) << true;
        QTest::newRow("short lines") << repeated(QStringLiteral("第一行\n"), 3000) << true;
        QTest::newRow("fits") << repeated(QStringLiteral("短短的一句话 "), 60) << false;
    }
    void fittedLinesAreLaidOutOnlyAsFarAsShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFont font;
        font.setPointSize(14);
        const TextLines::Fitted fitted = TextLines::fit(text, font, 148, 1000);
        const TextLines::Fitted whole = TextLines::fit(text, font, 148, 1e9);
        QVERIFY(!whole.cut);
        QCOMPARE(fitted.cut, cut);
        const QStringList shown = fitted.text.split(QLatin1Char('\n'));
        const QStringList all = whole.text.split(QLatin1Char('\n'));
        QCOMPARE(whole.laidOutLines, all.size());
        if (!cut) {
            QCOMPARE(fitted.text, whole.text);
            QCOMPARE(fitted.laidOutLines, all.size());
            return;
        }
        QVERIFY(shown.size() > 30 && all.size() > 3 * shown.size());
        QCOMPARE(fitted.laidOutLines, shown.size() + 1);
        QCOMPARE(shown.mid(0, shown.size() - 1), all.mid(0, shown.size() - 1));
        const QString last = all.at(shown.size() - 1);
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
        QVERIFY(last.startsWith(shown.last().chopped(1)));
    }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
