// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The beauty filter on a camera-like brightness plane: level 0 leaves it alone, higher levels smooth the grain of flat
// areas more and more while a sharp outline keeps its contrast, and sizes that do not divide by four or rows with
// padding are handled without touching the padding. Whiteness lifts the brightness and ruddiness stretches the colour
// planes away from grey, with or without smoothing, up to the ends of the range.
#include "platform/av/BeautyFilter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace av;

namespace {

// A 640x360 plane: skin-like grain (±12 steps) on 120 left of the middle, 200 right of it.
struct Plane {
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight);

    Plane()
    {
        QRandomGenerator grain(7);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                at(x, y) = std::uint8_t((x < kWidth / 2 ? 120 : 200) + int(grain.bounded(25)) - 12);
    }
    std::uint8_t &at(int x, int y) { return pixels[std::size_t(y) * kWidth + x]; }

    Plane filtered(int level) const
    {
        Plane copy = *this;
        BeautyFilter filter;
        filter.setLevel(level);
        filter.apply(copy.pixels.data(), kWidth, kHeight, kWidth);
        return copy;
    }
    // How far pixels of the flat left area stray from their neighbour on the right (the grain).
    double grain()
    {
        double sum = 0;
        int n = 0;
        for (int y = 20; y < kHeight - 20; ++y)
            for (int x = 20; x < kWidth / 2 - 40; ++x, ++n)
                sum += std::abs(int(at(x, y)) - int(at(x + 1, y)));
        return sum / n;
    }
    // The step across the outline in the middle, from a few pixels either side (averaged over the rows).
    double step()
    {
        double sum = 0;
        for (int y = 0; y < kHeight; ++y)
            sum += int(at(kWidth / 2 + 2, y)) - int(at(kWidth / 2 - 3, y));
        return sum / kHeight;
    }
    double differenceTo(const Plane &other) const
    {
        double sum = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            sum += std::abs(int(pixels[i]) - int(other.pixels[i]));
        return sum / double(pixels.size());
    }
};

} // namespace

class TestAvBeauty : public QObject {
    Q_OBJECT
private slots:
    void levelsChangeThePictureMoreAndMore();
    void oddSizesAndPaddingAreHandled_data();
    void oddSizesAndPaddingAreHandled();
    void toneLevels_data();
    void toneLevels();
};

void TestAvBeauty::levelsChangeThePictureMoreAndMore()
{
    Plane original;
    Plane level0 = original.filtered(0);
    Plane level3 = original.filtered(3);
    Plane level7 = original.filtered(7);
    QVERIFY(level0.pixels == original.pixels);

    qInfo("grain %.2f / %.2f / %.2f, step %.1f / %.1f / %.1f", original.grain(), level3.grain(), level7.grain(),
          original.step(), level3.step(), level7.step());
    // Visible: pixels move by whole steps on average, more at 7 than at 3.
    QVERIFY(level3.differenceTo(original) > 1.0);
    QVERIFY(level7.differenceTo(original) > level3.differenceTo(original) + 1.0);
    QVERIFY(level3.grain() < original.grain() * 0.8);
    QVERIFY(level7.grain() < level3.grain() * 0.8);
    // The outline keeps its contrast.
    QVERIFY(level7.step() > original.step() * 0.9);

    // A level set on a running filter counts from the next frame; out-of-range levels are clamped.
    BeautyFilter filter;
    filter.setLevel(3);
    Plane again = original;
    filter.apply(again.pixels.data(), Plane::kWidth, Plane::kHeight, Plane::kWidth);
    QVERIFY(again.pixels == level3.pixels);
    filter.setLevel(42);
    QCOMPARE(filter.level(), BeautyFilter::kMaxLevel);
    filter.setLevel(-1);
    QCOMPARE(filter.level(), 0);
}

void TestAvBeauty::oddSizesAndPaddingAreHandled_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("tiny") << 4 << 4;
    QTest::newRow("not divisible by four") << 61 << 37;
    QTest::newRow("too small to filter") << 3 << 90;
}

void TestAvBeauty::oddSizesAndPaddingAreHandled()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const int stride = width + 7;
    std::vector<std::uint8_t> plane(std::size_t(stride) * height, 0xEE);
    QRandomGenerator grain(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[std::size_t(y) * stride + x] = std::uint8_t(100 + grain.bounded(21) - 10);
    BeautyFilter filter;
    filter.setLevel(9);
    filter.apply(plane.data(), width, height, stride);
    for (int y = 0; y < height; ++y)
        for (int x = width; x < stride; ++x)
            QCOMPARE(plane[std::size_t(y) * stride + x], std::uint8_t(0xEE));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QVERIFY(std::abs(int(plane[std::size_t(y) * stride + x]) - 100) <= 10);
}

void TestAvBeauty::toneLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("whiteness");
    QTest::addColumn<int>("ruddiness");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("brightnessAfter");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("colourAfter");
    QTest::newRow("all at 0") << 0 << 0 << 0 << 100 << 100 << 100 << 100;
    QTest::newRow("whiteness 3") << 0 << 3 << 0 << 100 << 115 << 100 << 100;
    QTest::newRow("whiteness 3 while smoothing") << 7 << 3 << 0 << 100 << 115 << 100 << 100;
    QTest::newRow("whiteness 9 stops at white") << 0 << 9 << 0 << 230 << 255 << 100 << 100;
    QTest::newRow("ruddiness 3 below grey") << 0 << 0 << 3 << 100 << 100 << 100 << 97;
    QTest::newRow("ruddiness 3 above grey") << 7 << 0 << 3 << 100 << 100 << 200 << 209;
    QTest::newRow("ruddiness 9 stops at the top") << 0 << 0 << 9 << 100 << 100 << 250 << 255;
    QTest::newRow("ruddiness 9 stops at the bottom") << 0 << 0 << 9 << 100 << 100 << 10 << 0;
    QTest::newRow("both at the console's default") << 7 << 3 << 3 << 100 << 115 << 200 << 209;
}

void TestAvBeauty::toneLevels()
{
    QFETCH(int, level);
    QFETCH(int, whiteness);
    QFETCH(int, ruddiness);
    QFETCH(int, brightness);
    QFETCH(int, brightnessAfter);
    QFETCH(int, colour);
    QFETCH(int, colourAfter);
    // Flat planes (smoothing leaves them as they are) with padding that must stay untouched.
    constexpr int width = 64, height = 36, stride = 70;
    std::vector<std::uint8_t> luma(std::size_t(stride) * height, 0xEE);
    std::vector<std::uint8_t> chroma(std::size_t(stride) * height / 2, 0xEE);
    for (int y = 0; y < height; ++y)
        std::fill_n(luma.begin() + std::ptrdiff_t(y) * stride, width, std::uint8_t(brightness));
    for (int y = 0; y < height / 2; ++y)
        std::fill_n(chroma.begin() + std::ptrdiff_t(y) * stride, width / 2, std::uint8_t(colour));
    BeautyFilter filter;
    filter.setLevel(level);
    filter.setTone(whiteness, ruddiness);
    QCOMPARE(filter.active(), level + whiteness + ruddiness > 0);
    filter.apply(luma.data(), width, height, stride);
    filter.applyColour(chroma.data(), width / 2, height / 2, stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x)
            QCOMPARE(int(luma[std::size_t(y) * stride + x]), x < width ? brightnessAfter : 0xEE);
    }
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < stride; ++x)
            QCOMPARE(int(chroma[std::size_t(y) * stride + x]), x < width / 2 ? colourAfter : 0xEE);
    }
}

QTEST_APPLESS_MAIN(TestAvBeauty)
#include "tst_av_beauty.moc"
