// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The client's button looks, one place for all of them:
// - a filled button: a coloured, rounded box behind its title, lighter under the mouse, darker while pressed and grey
//   when disabled. Its box is drawn by the style sheet itself, so it shows on every platform style, where a flat
//   push button or a bare background colour draws nothing;
// - a picture button: a catalogue image and no box, a light highlight under the mouse, and a tooltip naming what it
//   does (the picture is all the user sees).

#include <QColor>
#include <QSize>
#include <QString>

class QAbstractButton;

namespace ButtonStyle {

void filled(QAbstractButton *button, const QColor &fill, const QColor &text = Qt::white, int radius = 5);

// Gives the button the image of that name and the tooltip. An empty `iconSize` draws the picture at the button's
// shorter side.
void picture(QAbstractButton *button, const QString &imageName, const QString &toolTip, const QSize &iconSize = {});
// Changes the image of a picture button; the tooltip changes with it when one is given.
void setPicture(QAbstractButton *button, const QString &imageName, const QString &toolTip = {});
// The image name a picture button shows; empty for none.
[[nodiscard]] QString pictureOf(const QAbstractButton *button);

} // namespace ButtonStyle
