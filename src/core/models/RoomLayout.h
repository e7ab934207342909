// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The layout of a live console. The room decides what everybody sees: the video wall, or a presentation's slides
// with the video tiles in a column beside them (layout syncs name them "normal" and "ppt"). While the room shows the
// wall, each user chooses how the wall arranges its tiles: the speaker layout (the main tile big, the others in a
// strip below it) or equal tiles in a grid; the live's layout mode gives the choice before the user makes one.

#include <QString>
#include <QtGlobal>

#include <optional>

// What the room shows.
enum class RoomLayout { Wall, Slides };

// How the wall arranges its tiles while the room shows the wall. The live's layout mode and the bar's choice number
// them 1 and 2.
enum class TileLayout { Speaker = 1, Average = 2 };

// The tile layout a layout mode names ("1" speaker, "2" average); none for anything else.
[[nodiscard]] inline std::optional<TileLayout> tileLayoutFromMode(const QString &mode)
{
    switch (mode.toLongLong()) {
    case qlonglong(TileLayout::Speaker):
        return TileLayout::Speaker;
    case qlonglong(TileLayout::Average):
        return TileLayout::Average;
    default:
        return std::nullopt;
    }
}
