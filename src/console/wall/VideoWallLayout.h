// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The video wall's layout maths, free of widgets: given the tiles in their order (main, full screen, share) and the
// wall's size, the frame each tile gets in one layout pass. Frames are in the wall's coordinates (top-left origin);
// a tile whose frame is empty (std::nullopt) is left where it is.
//
//   Equal    slides beside a video column: tiles of 154 x 87 at the right edge, one every 88 points down
//   OnlyBig  the speaker layout: the main tile above, a centred strip of tiles at most 231 wide below it
//   Average  one tile fills, two share the width, then 2 x 2, 3 x 2 and 3 x 3 grids

#include "core/models/RoomLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace VideoWallLayout {

enum class Kind { None, Equal, OnlyBig, Average };

// Slides give Equal; the wall gives OnlyBig for the speaker layout and Average for the average one.
[[nodiscard]] Kind choose(RoomLayout roomLayout, TileLayout layoutStatus);

struct TileState {
    bool isMain = false;
    bool isFullScreen = false;
    bool isSubStream = false;
};

inline constexpr double kEqualWidth = 154;
inline constexpr double kEqualHeight = 87;
inline constexpr double kEqualStep = 88;
inline constexpr float kStripMaxWidth = 231;
inline constexpr float kStripGap = 10;
inline constexpr double kStripHeight = 130;
inline constexpr double kMainBottomInset = 135;

// Tile k of the Equal column.
[[nodiscard]] QRectF equalFrame(int k, const QSizeF &wall);

// The speaker layout's strip for n tiles on a wall W wide (single precision, as the strip is specified): the tile
// width t (never below 0) and the left of the first strip tile.
struct Strip {
    float width = 0;
    float x0 = 0;
};
[[nodiscard]] Strip onlyBigStrip(int n, float wallWidth);

// Tile i of n in the Average layout.
[[nodiscard]] QRectF averageFrame(int i, int n, const QSizeF &wall);

// A wall with tiles but no main tile makes one: the first camera tile, else the first tile. Returns the index made
// main, or -1 when a main tile exists already or there are no tiles.
int ensureMain(QList<TileState> &tiles);

// One pass. A full-screen tile ends the pass (it and every later tile keep their frames), except in the older path's
// Equal layout, where it is laid out in the column like the others.
[[nodiscard]] QList<std::optional<QRectF>> pass(Kind kind, const QList<TileState> &tiles, const QSizeF &wall,
                                                bool legacyPath = false);

} // namespace VideoWallLayout
