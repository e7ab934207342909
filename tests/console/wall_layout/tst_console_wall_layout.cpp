// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The wall's layout maths as tables, without a window.
#include "console/wall/VideoWallLayout.h"

#include <QTest>

using namespace VideoWallLayout;

namespace {

QList<TileState> tiles(int n, int main = 0)
{
    QList<TileState> list(n);
    if (main >= 0 && main < n)
        list[main].isMain = true;
    return list;
}

} // namespace

class TstConsoleWallLayout : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<RoomLayout>("layout");
        QTest::addColumn<TileLayout>("status");
        QTest::addColumn<int>("kind");
        QTest::newRow("slides") << RoomLayout::Slides << TileLayout::Speaker << int(Kind::Equal);
        QTest::newRow("slides, average") << RoomLayout::Slides << TileLayout::Average << int(Kind::Equal);
        QTest::newRow("speaker") << RoomLayout::Wall << TileLayout::Speaker << int(Kind::OnlyBig);
        QTest::newRow("average") << RoomLayout::Wall << TileLayout::Average << int(Kind::Average);
    }
    void choice()
    {
        QFETCH(RoomLayout, layout);
        QFETCH(TileLayout, status);
        QFETCH(int, kind);
        QCOMPARE(int(choose(layout, status)), kind);
    }

    // A live's layout mode names a tile layout only as "1" or "2"; anything else leaves the choice open.
    void layoutModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("layout"); // 0: none
        QTest::newRow("speaker") << "1" << 1;
        QTest::newRow("average") << "2" << 2;
        QTest::newRow("unknown") << "3" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("text") << "2x" << 0;
    }
    void layoutModes()
    {
        QFETCH(QString, mode);
        QFETCH(int, layout);
        const std::optional<TileLayout> named = tileLayoutFromMode(mode);
        QCOMPARE(named ? int(*named) : 0, layout);
    }

    void speakerStrip_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<float>("wall");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("x0");
        QTest::newRow("one tile") << 1 << 800.f << 0.f << 400.f;
        QTest::newRow("two on a wide wall") << 2 << 800.f << 231.f << 284.5f;
        QTest::newRow("five at 800") << 5 << 800.f << 170.f << 45.f;
        // Many tiles on a narrow wall: the width never goes below 0.
        QTest::newRow("crowded") << 25 << 200.f << 0.f << -15.f;
    }
    void speakerStrip()
    {
        QFETCH(int, n);
        QFETCH(float, wall);
        QFETCH(float, width);
        QFETCH(float, x0);
        const Strip strip = onlyBigStrip(n, wall);
        QCOMPARE(strip.width, width);
        QCOMPARE(strip.x0, x0);
    }

    void speakerPass()
    {
        const QSizeF wall(800, 600);
        // One tile fills the wall.
        QCOMPARE(pass(Kind::OnlyBig, tiles(1), wall).at(0), QRectF(0, 0, 800, 600));
        // Five tiles, main in the middle: main above, four strip tiles at 45/225/405/585.
        const auto frames = pass(Kind::OnlyBig, tiles(5, 2), wall);
        QCOMPARE(frames.at(2), QRectF(0, 0, 800, 465));
        const QList<double> lefts{45, 225, 405, 585};
        const QList<int> strip{0, 1, 3, 4};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(frames.at(strip.at(k)), QRectF(lefts.at(k), 470, 170, 130));
        // A wall lower than the strip gives the main tile no negative height.
        QCOMPARE(pass(Kind::OnlyBig, tiles(2), QSizeF(800, 100)).at(0)->height(), 0.0);
    }

    void average_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("i");
        QTest::addColumn<QRectF>("frame");
        const QSizeF wall(900, 600);
        Q_UNUSED(wall)
        QTest::newRow("1") << 1 << 0 << QRectF(0, 0, 900, 600);
        QTest::newRow("2 left") << 2 << 0 << QRectF(0, 0, 450, 600);
        QTest::newRow("2 right") << 2 << 1 << QRectF(450, 0, 450, 600);
        QTest::newRow("4 last") << 4 << 3 << QRectF(450, 300, 450, 300);
        QTest::newRow("6 fifth") << 6 << 4 << QRectF(300, 300, 300, 300);
        QTest::newRow("7 seventh") << 7 << 6 << QRectF(0, 400, 300, 200);
        QTest::newRow("10 tenth below") << 10 << 9 << QRectF(0, 600, 300, 200);
    }
    void average()
    {
        QFETCH(int, n);
        QFETCH(int, i);
        QFETCH(QRectF, frame);
        QCOMPARE(averageFrame(i, n, QSizeF(900, 600)), frame);
        QCOMPARE(pass(Kind::Average, tiles(n), QSizeF(900, 600)).at(i), frame);
    }

    void equalColumn()
    {
        const auto frames = pass(Kind::Equal, tiles(4), QSizeF(1000, 600));
        QCOMPARE(frames.at(0), QRectF(846, 0, 154, 87));
        QCOMPARE(frames.at(3)->top(), 264.0);
    }

    // A full-screen tile ends the pass, except in the older path's Equal column.
    void fullScreenStopsThePass()
    {
        QList<TileState> list = tiles(4);
        list[1].isFullScreen = true;
        for (Kind kind : {Kind::OnlyBig, Kind::Average, Kind::Equal}) {
            const auto frames = pass(kind, list, QSizeF(800, 600));
            QVERIFY(frames.at(0).has_value());
            QVERIFY(!frames.at(1) && !frames.at(2) && !frames.at(3));
        }
        const auto legacy = pass(Kind::Equal, list, QSizeF(800, 600), true);
        QCOMPARE(legacy.at(1)->top(), 88.0);
        QCOMPARE(legacy.at(3)->top(), 264.0);
    }

    // A wall with tiles but no main tile makes its first camera tile main.
    void noMainTile()
    {
        QList<TileState> list(3);
        list[0].isSubStream = true;
        QCOMPARE(ensureMain(list), 1);
        QVERIFY(list.at(1).isMain && !list.at(0).isMain);
        QCOMPARE(ensureMain(list), -1);
        QList<TileState> shares(2);
        shares[0].isSubStream = shares[1].isSubStream = true;
        QCOMPARE(ensureMain(shares), 0);
        QList<TileState> none;
        QCOMPARE(ensureMain(none), -1);
    }
};

QTEST_APPLESS_MAIN(TstConsoleWallLayout)
#include "tst_console_wall_layout.moc"
