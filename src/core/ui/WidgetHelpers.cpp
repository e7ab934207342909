// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The widget operations that the widget-free tools declare: button titles and borders, and style-sheet groups. They
// are defined here, in the UI library, so that the libraries below it link no Qt Widgets.
#include "core/tools/PZTools.h"
#include "core/tools/PlatformHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {
const QColor kDefaultTitleColor(Qt::red);

// Dynamic property holding the widget's named style-sheet groups, in the order they were first set.
constexpr char kFragmentKeysProperty[] = "velmoraStyleFragmentKeys";
constexpr char kFragmentPrefix[] = "velmoraStyleFragment_";
// The text the groups last added to the end of the widget's style sheet.
constexpr char kComposedProperty[] = "velmoraStyleFragmentsComposed";

QString cssColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}
} // namespace

// ---- tools ----------------------------------------------------------------------------------------------------------

void PZTools::setButtonColor(QAbstractButton *button, const QColor &color, qreal fontSize)
{
    if (!button)
        return;
    QFont font = QApplication::font();
    if (fontSize > 0)
        font.setPointSizeF(fontSize);
    button->setFont(font);
    const QColor rgb = (color.isValid() ? color : kDefaultTitleColor).toRgb();
    PlatformHelpers::setStyleFragment(button, QStringLiteral("title"),
                                      QStringLiteral("color: rgba(%1, %2, %3, %4); text-align: center;")
                                          .arg(rgb.red())
                                          .arg(rgb.green())
                                          .arg(rgb.blue())
                                          .arg(rgb.alpha()));
}

namespace PlatformHelpers {

void borderWithCornerRadius(QAbstractButton *button, qreal cornerRadius, qreal borderWidth, const QColor &borderColor)
{
    if (!button)
        return;
    setStyleFragment(button, QStringLiteral("border"),
                     QStringLiteral("border: %1px solid %2; border-radius: %3px;")
                         .arg(borderWidth)
                         .arg(cssColor(borderColor.isValid() ? borderColor : QColor(Qt::transparent)))
                         .arg(cornerRadius));
}

void textColorWith(QAbstractButton *button, const QColor &color, qreal fontSize)
{
    PZTools::setButtonColor(button, color, fontSize);
}

void setStyleFragment(QWidget *widget, const QString &key, const QString &declarations)
{
    if (!widget)
        return;
    QStringList keys = widget->property(kFragmentKeysProperty).toStringList();
    if (!keys.contains(key))
        keys.append(key);
    widget->setProperty(kFragmentKeysProperty, keys);
    widget->setProperty((kFragmentPrefix + key).toUtf8().constData(), declarations);

    // Groups named "key:state" (e.g. "fill:hover") hold the declarations of that pseudo-state of the widget.
    QStringList plain;
    QStringList states;
    const QString type = QString::fromLatin1(widget->metaObject()->className());
    for (const QString &k : std::as_const(keys)) {
        const QString part = widget->property((kFragmentPrefix + k).toUtf8().constData()).toString();
        if (part.isEmpty())
            continue;
        const qsizetype colon = k.indexOf(QLatin1Char(':'));
        if (colon < 0)
            plain.append(part);
        else
            states.append(type + k.mid(colon) + QStringLiteral(" { ") + part + QStringLiteral(" }"));
    }
    // The rest of the widget's sheet, set by anyone else, stays: only what the groups added last time is replaced.
    QString own = widget->styleSheet();
    const QString composedBefore = widget->property(kComposedProperty).toString();
    if (!composedBefore.isEmpty() && own.endsWith(composedBefore))
        own.chop(composedBefore.size());
    own = own.trimmed();
    QString composed = plain.join(QLatin1Char(' '));
    if (!states.isEmpty() || (!own.isEmpty() && !composed.isEmpty())) {
        // Bare declarations cannot stand beside rules, so all become rules for the widget's type; the groups come
        // last and win over the same properties of the rest.
        if (!own.isEmpty() && !own.contains(QLatin1Char('{')))
            own = type + QStringLiteral(" { ") + own + QStringLiteral(" }");
        if (!composed.isEmpty())
            composed = type + QStringLiteral(" { ") + composed + QStringLiteral(" }");
        composed = (QStringList{composed} + states).join(QLatin1Char(' ')).trimmed();
    }
    widget->setProperty(kComposedProperty, composed);
    widget->setStyleSheet(own.isEmpty() ? composed : composed.isEmpty() ? own : own + QLatin1Char(' ') + composed);
}

} // namespace PlatformHelpers
