// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VideoWallLayout.h"

#include <algorithm>

namespace VideoWallLayout {

Kind choose(RoomLayout roomLayout, TileLayout layoutStatus)
{
    if (roomLayout == RoomLayout::Slides)
        return Kind::Equal;
    return layoutStatus == TileLayout::Speaker ? Kind::OnlyBig : Kind::Average;
}

QRectF equalFrame(int k, const QSizeF &wall)
{
    return QRectF(wall.width() - kEqualWidth, kEqualStep * k, kEqualWidth, kEqualHeight);
}

Strip onlyBigStrip(int n, float wallWidth)
{
    const float gaps = kStripGap * float(std::max(n - 2, 0));
    float t = n < 2 ? 0.0f : wallWidth / float(n - 1) - gaps;
    t = std::clamp(t, 0.0f, kStripMaxWidth);
    const float x0 = (wallWidth - (gaps + float(std::max(n - 1, 0)) * t)) / 2.0f;
    return {t, x0};
}

QRectF averageFrame(int i, int n, const QSizeF &wall)
{
    const double W = wall.width();
    const double H = wall.height();
    if (n <= 1)
        return QRectF(0, 0, W, H);
    if (n == 2)
        return QRectF(i == 0 ? 0 : W / 2, 0, W / 2, H);
    int columns = 3;
    int rows = 3;
    if (n <= 4) {
        columns = 2;
        rows = 2;
    } else if (n <= 6) {
        rows = 2;
    }
    const double w = W / columns;
    const double h = H / rows;
    return QRectF((i % columns) * w, (i / columns) * h, w, h);
}

int ensureMain(QList<TileState> &tiles)
{
    if (tiles.isEmpty())
        return -1;
    if (std::any_of(tiles.cbegin(), tiles.cend(), [](const TileState &t) { return t.isMain; }))
        return -1;
    const auto camera = std::find_if(tiles.cbegin(), tiles.cend(), [](const TileState &t) { return !t.isSubStream; });
    const int index = camera == tiles.cend() ? 0 : int(camera - tiles.cbegin());
    tiles[index].isMain = true;
    return index;
}

QList<std::optional<QRectF>> pass(Kind kind, const QList<TileState> &tiles, const QSizeF &wall, bool legacyPath)
{
    const int n = int(tiles.size());
    QList<std::optional<QRectF>> frames(n);
    if (kind == Kind::None)
        return frames;
    const Strip strip = kind == Kind::OnlyBig ? onlyBigStrip(n, float(wall.width())) : Strip{};
    const double W = std::max(0.0, wall.width());
    const double H = std::max(0.0, wall.height());
    int stripIndex = 0;
    for (int i = 0; i < n; ++i) {
        const TileState &tile = tiles.at(i);
        if (tile.isFullScreen && !(legacyPath && kind == Kind::Equal))
            break;
        switch (kind) {
        case Kind::Equal:
            frames[i] = equalFrame(i, wall);
            break;
        case Kind::OnlyBig:
            if (tile.isMain) {
                frames[i] = n == 1 ? QRectF(0, 0, W, H) : QRectF(0, 0, W, std::max(0.0, H - kMainBottomInset));
            } else {
                const float left = strip.x0 + float(stripIndex) * (strip.width + kStripGap);
                frames[i] = QRectF(left, H - kStripHeight, strip.width, kStripHeight);
                ++stripIndex;
            }
            break;
        case Kind::Average:
            frames[i] = averageFrame(i, n, wall);
            break;
        case Kind::None:
            break;
        }
    }
    return frames;
}

} // namespace VideoWallLayout
