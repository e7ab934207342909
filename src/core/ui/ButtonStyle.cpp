// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/ButtonStyle.h"

#include "core/tools/PlatformHelpers.h"
#include "core/ui/ImageCatalogue.h"

#include <QAbstractButton>
#include <QPushButton>

namespace ButtonStyle {
namespace {

// Styles buttons through named style-sheet fragments: filled gives a coloured box, picture a bare
// image with a grey highlight. Both first clear a push button's flat flag. picture ends in
// setPicture, which can also be called alone to swap the image; it stores the name in a dynamic
// property on the button, where pictureOf reads it back. Colours are written as rgba text with
// alpha from 0 to 255.
QString css(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

// A style-sheet box is drawn only for a button that is not flat.
void unflatten(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        push->setFlat(false);
}

} // namespace

void filled(QAbstractButton *button, const QColor &fill, const QColor &text, int radius)
{
    if (!button)
        return;
    unflatten(button);
    using PlatformHelpers::setStyleFragment;
    setStyleFragment(button, QStringLiteral("fill"),
                     QStringLiteral("background-color: %1; color: %2; border: none; border-radius: %3px; "
                                    "padding: 2px 4px;")
                         .arg(css(fill), css(text))
                         .arg(radius));
    // lighter(112) multiplies the HSV value by 1.12 and darker(118) divides it by 1.18: a grey of
    // 200 becomes 224 under the mouse and about 169 while pressed.
    setStyleFragment(button, QStringLiteral("fill:hover"),
                     QStringLiteral("background-color: %1;").arg(css(fill.lighter(112))));
    setStyleFragment(button, QStringLiteral("fill:pressed"),
                     QStringLiteral("background-color: %1;").arg(css(fill.darker(118))));
    setStyleFragment(button, QStringLiteral("fill:disabled"),
                     QStringLiteral("background-color: rgb(178, 182, 190); color: rgba(255, 255, 255, 220);"));
}

void picture(QAbstractButton *button, const QString &imageName, const QString &toolTip, const QSize &iconSize)
{
    if (!button)
        return;
    unflatten(button);
    using PlatformHelpers::setStyleFragment;
    setStyleFragment(button, QStringLiteral("picture"),
                     QStringLiteral("background: transparent; border: none; border-radius: 4px; padding: 0px;"));
    // A grey that shows on the dark bars and on white panels alike.
    setStyleFragment(button, QStringLiteral("picture:hover"), QStringLiteral("background: rgba(128, 128, 128, 56);"));
    setStyleFragment(button, QStringLiteral("picture:pressed"),
                     QStringLiteral("background: rgba(128, 128, 128, 104);"));
    // The default size is -1 by -1 and so invalid. The button's size is read once, here: a 40 by
    // 28 button gets a 28 by 28 picture, and a later resize does not change it.
    const QSize side = iconSize.isValid() ? iconSize
                                          : QSize(std::min(button->width(), button->height()),
                                                  std::min(button->width(), button->height()));
    button->setIconSize(side);
    setPicture(button, imageName, toolTip);
}

void setPicture(QAbstractButton *button, const QString &imageName, const QString &toolTip)
{
    if (!button)
        return;
    button->setProperty("imageName", imageName);
    // An empty name clears the icon without a lookup, which would log an unknown image name.
    button->setIcon(imageName.isEmpty() ? QIcon() : ImageCatalogue::icon(imageName));
    if (!toolTip.isEmpty()) {
        button->setToolTip(toolTip);
        button->setAccessibleName(toolTip);
    }
}

QString pictureOf(const QAbstractButton *button)
{
    return button ? button->property("imageName").toString() : QString();
}

} // namespace ButtonStyle
