// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/tools/PlatformHelpers.h"

#include "core/tools/PZTools.h"

#include <QVariant>

namespace PlatformHelpers {

QString timestamp(const QDateTime &date)
{
    const double seconds = static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
    return QString::asprintf("%.0f", seconds);
}

std::optional<QPainterPath> quartzPath(const QList<PathElement> &elements)
{
    if (elements.isEmpty())
        return std::nullopt;
    QPainterPath path;
    for (const PathElement &element : elements) {
        switch (element.type) {
        case PathElement::Type::MoveTo:
            path.moveTo(element.point);
            break;
        case PathElement::Type::LineTo:
            path.lineTo(element.point);
            break;
        case PathElement::Type::CurveTo:
            path.cubicTo(element.control1, element.control2, element.point);
            break;
        case PathElement::Type::ClosePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

} // namespace PlatformHelpers
