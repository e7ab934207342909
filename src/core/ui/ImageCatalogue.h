// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one catalogue of the client's images. Every image is known by its name ("liveBottom_4", "people_selected",
// "defaultAvatar", ...) and drawn as a vector picture, so it is sharp at any size and device pixel ratio: most are
// Material Design Icons glyphs from the icon font built into the application's resources, the application icon
// ("barImage") is the project's own drawing.
//
// A name the catalogue does not know draws nothing and logs a warning; with VELMORA_STRICT_IMAGES set in the
// environment (every test runs so) it ends the program, so a misspelt name fails the tests instead of showing.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

namespace ImageCatalogue {

// How an image is drawn: as it is, as the selected one, dimmed (a disabled control) or under the mouse.
enum class State { Normal, Selected, Dimmed, Hover };

// Whether the catalogue has an image of that name.
[[nodiscard]] bool contains(const QString &name);
// The same, but an unknown name is reported as when it is drawn (a warning; the end of a strict run).
[[nodiscard]] bool check(const QString &name);
// Every name in the catalogue.
[[nodiscard]] QStringList names();

// The image as an icon: drawn per size and device pixel ratio; its disabled mode is dimmed, its active mode (the
// mouse over a tool button, the focus on a push button) is the hover state, its selected mode the selected state.
// A null icon for an unknown name.
[[nodiscard]] QIcon icon(const QString &name);
// The image drawn into a pixmap of `size` device-independent pixels at `devicePixelRatio` (0: the highest ratio of
// the application's screens). A null pixmap for an unknown name or an empty size.
[[nodiscard]] QPixmap pixmap(const QString &name, const QSize &size, State state = State::Normal,
                             qreal devicePixelRatio = 0);
// Draws the image into `rect` on `painter`: a square picture is centred in the rectangle at its shorter side.
void paint(QPainter *painter, const QRectF &rect, const QString &name, State state = State::Normal);

} // namespace ImageCatalogue
