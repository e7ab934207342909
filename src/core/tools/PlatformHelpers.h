// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Small helpers on Qt's own types that several screens share: a date as Unix-time text, a drawing path built from
// its elements, and button borders and titles.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>

class QAbstractButton;
class QWidget;

namespace PlatformHelpers {

// The date's seconds since 1 January 1970 UTC as text without decimals, rounded ("%.0f").
[[nodiscard]] QString timestamp(const QDateTime &date);

// One element of a recorded drawing path. A curve ends at `point` with the control points `control1`, `control2`.
struct PathElement {
    enum class Type { MoveTo, LineTo, CurveTo, ClosePath };
    Type type = Type::MoveTo;
    QPointF point;
    QPointF control1;
    QPointF control2;
};

// A painter path of the same elements in order; none for a path without elements.
[[nodiscard]] std::optional<QPainterPath> quartzPath(const QList<PathElement> &elements);

// ---- widget operations: these are part of the UI library ----

// Gives the button rounded corners and a border of the width and colour; the background is clipped to them.
void borderWithCornerRadius(QAbstractButton *button, qreal cornerRadius, qreal borderWidth, const QColor &borderColor);

// The button's title in the system font of the size, in the colour (red when invalid), centred.
void textColorWith(QAbstractButton *button, const QColor &color, qreal fontSize);

// Sets one named group of style-sheet declarations on the widget, keeping the groups other helpers set, so that
// a border and a title colour can be given independently. An empty text removes the group. A key "name:state"
// (e.g. "fill:hover") holds the declarations for that pseudo-state of the widget.
void setStyleFragment(QWidget *widget, const QString &key, const QString &declarations);

} // namespace PlatformHelpers
