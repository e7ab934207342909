// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/InterfaceFont.h"

#include <QFont>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace InterfaceFont {
namespace {

struct Match {
    QString family;
    bool colour = false;
};

// The font fontconfig chooses for a request, with the substitutions the system's configuration makes (generic names,
// the preferences for a language).
Match match(const char *family, const char *property, const char *value, bool colour)
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    if (property)
        FcPatternAddString(pattern.get(), property, reinterpret_cast<const FcChar8 *>(value));
    if (colour)
        FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> font(FcFontMatch(nullptr, pattern.get(), &result),
                                                                 &FcPatternDestroy);
    Match found;
    FcChar8 *name = nullptr;
    if (!font || FcPatternGetString(font.get(), FC_FAMILY, 0, &name) != FcResultMatch)
        return found;
    found.family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    FcBool isColour = FcFalse;
    found.colour = FcPatternGetBool(font.get(), FC_COLOR, 0, &isColour) == FcResultMatch && isColour;
    return found;
}

} // namespace

QStringList families(const QString &family)
{
    const QString chinese = match(family.toUtf8().constData(), FC_LANG, "zh-cn", false).family;
    QStringList list{chinese.isEmpty() ? family : chinese};
    // "emoji" is fontconfig's generic name for the emoji fonts; a system without a colour one answers with another
    // font, which would add nothing.
    const Match emoji = match("emoji", nullptr, nullptr, true);
    if (emoji.colour && !list.contains(emoji.family))
        list.append(emoji.family);
    return list;
}

void apply()
{
    QFont font = QGuiApplication::font();
    font.setFamilies(families(font.family()));
    QGuiApplication::setFont(font);
}

} // namespace InterfaceFont
