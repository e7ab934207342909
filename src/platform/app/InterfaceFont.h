// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The font the interface's texts are drawn in: the platform's interface font as the system's font configuration
// draws Chinese text with it, followed by the system's colour emoji font. Members write emoji in chat, their names
// and gifts; Qt takes a character from the first family that has it, so the interface's family must be one without
// emoji of its own (a Latin family such as DejaVu Sans draws some in black and white), and the colour family must come
// before the fonts Qt falls back on by itself (among them that same Latin family).

#include <QStringList>

namespace InterfaceFont {

// The families for texts in `family` (the platform's interface font, often a generic name such as "Sans Serif"):
// the family fontconfig picks for it in Chinese, then the colour emoji family fontconfig picks, when the system has
// a colour one.
[[nodiscard]] QStringList families(const QString &family);

// Makes the application's font draw with families(): its family list, its size and style as the platform gives
// them. Called once the application object is made and before the first widget.
void apply();

} // namespace InterfaceFont
