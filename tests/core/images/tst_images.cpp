// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The image catalogue: every name draws a picture in every state and at every pixel ratio, an unknown name draws
// nothing, and the button looks paint what they say (a filled button its colour, also when it was made flat).
#include "core/session/PZSingleton.h"
#include "core/tools/PlatformHelpers.h"
#include "core/ui/ButtonStyle.h"
#include "core/ui/ImageCatalogue.h"
#include "core/ui/ImageView.h"

#include "WidgetPixels.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using ImageCatalogue::State;

namespace {

const QList<State> kStates{State::Normal, State::Selected, State::Dimmed, State::Hover};

using TestSupport::visiblePixels;

QImage grab(QWidget &widget)
{
    return TestSupport::paintedImage(widget);
}

// Whether two pictures of one size are the same but for the rounding at the edges of their shapes.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))})
                                 > 24
                             ? 1
                             : 0;
        }
    return differing <= a.width() * a.height() / 50;
}

// Whether two colours are the same but for the rounding of the style's drawing.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
           && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TstImages : public QObject {
    Q_OBJECT
private slots:
    void everyNameDrawsAPicture_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = ImageCatalogue::names();
        QVERIFY(names.size() > 50);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    // Each state is a visible picture; dimmed, hovered and selected differ from the normal one. A glyph drawn in
    // another colour over the same backdrop shows that the glyph is there, not only its backdrop.
    void everyNameDrawsAPicture()
    {
        QFETCH(QString, name);
        QVERIFY(ImageCatalogue::contains(name));
        const QSize size(32, 32);
        QHash<int, QImage> drawn;
        for (State state : kStates) {
            const QPixmap pixmap = ImageCatalogue::pixmap(name, size, state, 1.0);
            QCOMPARE(pixmap.size(), size);
            const QImage image = pixmap.toImage();
            QVERIFY2(visiblePixels(image) > size.width() * size.height() / 40, qPrintable(name));
            drawn.insert(int(state), image);
        }
        QVERIFY(drawn.value(int(State::Dimmed)) != drawn.value(int(State::Normal)));
        if (name != QLatin1String("barImage")) { // the application icon has one look
            QVERIFY(drawn.value(int(State::Hover)) != drawn.value(int(State::Normal)));
            QVERIFY(drawn.value(int(State::Selected)) != drawn.value(int(State::Normal)));
        }

        // Sharp at any ratio: drawn for the device's pixels, not scaled from a smaller picture.
        const QPixmap twice = ImageCatalogue::pixmap(name, QSize(24, 24), State::Normal, 2.0);
        QCOMPARE(twice.size(), QSize(48, 48));
        QCOMPARE(twice.devicePixelRatio(), 2.0);
        QVERIFY(alike(twice.toImage(), ImageCatalogue::pixmap(name, QSize(48, 48), State::Normal, 1.0).toImage()));

        const QIcon icon = ImageCatalogue::icon(name);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(QSize(20, 20), 1.5).size(), QSize(30, 30));
        QVERIFY(icon.pixmap(QSize(20, 20), 1.0, QIcon::Disabled).toImage()
                != icon.pixmap(QSize(20, 20), 1.0, QIcon::Normal).toImage());
    }

    void placeholdersFillTheirRectangle()
    {
        // A cover placeholder fills a wide picture; an avatar is round, its corners clear.
        const QImage cover =
            ImageCatalogue::pixmap(QStringLiteral("defaultImage"), QSize(160, 90), State::Normal, 1.0).toImage();
        QCOMPARE(qAlpha(cover.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(cover.pixel(159, 89)), 255);
        const QImage avatar =
            ImageCatalogue::pixmap(QStringLiteral("defaultAvatar"), QSize(40, 40), State::Normal, 1.0).toImage();
        QCOMPARE(qAlpha(avatar.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(avatar.pixel(20, 3)), 255);
    }

    void unknownNameDrawsNothing()
    {
        qunsetenv("VELMORA_STRICT_IMAGES");
        const QRegularExpression warning(QStringLiteral("unknown image name.*liveBottom_9"));
        QTest::ignoreMessage(QtWarningMsg, warning);
        QVERIFY(ImageCatalogue::icon(QStringLiteral("liveBottom_9")).isNull());
        QTest::ignoreMessage(QtWarningMsg, warning);
        QVERIFY(ImageCatalogue::pixmap(QStringLiteral("liveBottom_9"), QSize(20, 20)).isNull());
        QVERIFY(!ImageCatalogue::contains(QStringLiteral("liveBottom_9")));

        QTest::ignoreMessage(QtWarningMsg, warning);
        ImageView view;
        view.resize(30, 30);
        view.setImageName(QStringLiteral("liveBottom_9"));
        QCOMPARE(visiblePixels(grab(view)), 0);
        qputenv("VELMORA_STRICT_IMAGES", "1");
    }

    void imageViewDrawsCentredAndDimmedWhenDisabled()
    {
        ImageView view(QStringLiteral("liveBottom_4"), nullptr);
        view.resize(60, 30);
        const QImage normal = grab(view);
        QVERIFY(visiblePixels(normal) > 60);
        QCOMPARE(qAlpha(normal.pixel(2, 15)), 0); // the picture is the centred square
        view.setEnabled(false);
        QVERIFY(grab(view) != normal);
    }

    // A filled button paints its colour, also one that was flat before (a flat button draws no background of
    // its own); with a title colour set afterwards, and greyed when disabled.
    void filledButtonPaintsItsColour()
    {
        const QColor teal(0, 148, 140);
        QPushButton button(QStringLiteral("开始演讲"));
        button.setFlat(true);
        button.resize(80, 28);
        ButtonStyle::filled(&button, teal);
        PZSingleton::setButtonColor(&button, Qt::white);
        QImage image = grab(button);
        QVERIFY(near(image.pixelColor(40, 3), teal));
        QVERIFY(near(image.pixelColor(1, 14), teal));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // the rounded corner

        button.setEnabled(false);
        image = grab(button);
        QVERIFY(near(image.pixelColor(40, 3), QColor(178, 182, 190)));

        QToolButton tool;
        tool.resize(40, 40);
        ButtonStyle::filled(&tool, QColor(255, 0, 0), Qt::white, 5);
        QVERIFY(near(grab(tool).pixelColor(20, 3), QColor(255, 0, 0)));
    }

    // A flat button with a border draws the border.
    void flatButtonDrawsItsBorder()
    {
        QPushButton button(QStringLiteral("内科"));
        button.setFlat(true);
        button.resize(100, 40);
        PlatformHelpers::borderWithCornerRadius(&button, 0, 2, QColor(0, 148, 140));
        QVERIFY(near(grab(button).pixelColor(50, 0), QColor(0, 148, 140)));
    }

    // A picture button shows the picture, no title, and says what it does.
    void pictureButtonShowsItsPicture()
    {
        QWidget bar;
        bar.setStyleSheet(QStringLiteral("background: rgb(48, 54, 68);"));
        bar.resize(60, 40);
        auto *button = new QPushButton(&bar);
        button->setGeometry(10, 5, 36, 29);
        ButtonStyle::picture(button, QStringLiteral("liveBottom_4"), QStringLiteral("关闭麦克风"), QSize(24, 24));
        QCOMPARE(ButtonStyle::pictureOf(button), QStringLiteral("liveBottom_4"));
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->toolTip(), QStringLiteral("关闭麦克风"));
        const QImage image = grab(*button);
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += near(image.pixelColor(x, y), Qt::white) ? 1 : 0;
        QVERIFY(white > 40);
        ButtonStyle::setPicture(button, QStringLiteral("liveBottom_4_d"));
        QCOMPARE(button->toolTip(), QStringLiteral("关闭麦克风")); // unchanged without a new one
        QVERIFY(grab(*button) != image);
    }
};

QTEST_MAIN(TstImages)
#include "tst_images.moc"
