// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A text shown in a box of fixed size: laid out once in lines no wider than the box (at word boundaries, or anywhere
// in a word longer than a line), as many whole lines as the box holds, and when that is not all of it the last line
// shown ends in "…". The result holds its line breaks, so a label that draws it without wrapping shows exactly these
// lines, at exactly the measured size: the reader never sees half a line, nor a text that stops without a mark.

#include <QFont>
#include <QSizeF>
#include <QString>

namespace TextLines {

struct Fitted {
    QString text; // the lines shown, separated by "\n"
    QSizeF size; // the size they take drawn in the font
    bool cut = false; // the text did not fit and its last line ends in "…"
    qsizetype laidOutLines = 0; // the lines laid out to find these: of a cut text, those shown and the next one
};

// Lays `text` out in lines of at most `width` in `font` and keeps as many as fit in `maxHeight` (the first line is
// always kept). Line breaks of the text itself ("\n", "\r\n", "\r", U+2028, U+2029) stay line breaks. Lines are laid
// out only as far as they are kept, and one more to know whether the text goes on: a long text costs what its shown
// lines cost.
[[nodiscard]] Fitted fit(const QString &text, const QFont &font, qreal width, qreal maxHeight);
// The size the lines take drawn in `font` (as a label draws text without wrapping).
[[nodiscard]] QSizeF size(const QString &lines, const QFont &font);

} // namespace TextLines
