// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Room records the slide tests send as a presenter would: pen strokes and the layout that starts a deck.

#include "content/slides/SlideSync.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>

namespace roomtest {

// `count` blue strokes, each a line a little to the right of the one before.
inline QJsonArray strokes(int count)
{
    QJsonArray lines;
    for (int i = 0; i < count; ++i) {
        QJsonObject stroke = SlideSync::newStroke(4, QColor(0, 0, 255));
        stroke.insert(QStringLiteral("line"), QJsonArray{SlideSync::pointJson(QPointF(100 + i, 100)),
                                                         SlideSync::pointJson(QPointF(400 + i, 300))});
        lines.append(stroke);
    }
    return lines;
}

// The layout that shows deck 7001 with `speaker` presenting.
inline QJsonObject pptLayout(const char *speaker)
{
    return QJsonObject{{QStringLiteral("layout"), QStringLiteral("ppt")},
                       {QStringLiteral("ppt_folder_speak"),
                        QJsonObject{{QStringLiteral("folder_id"), 7001}, {QStringLiteral("speak_id"), speaker}}}};
}

} // namespace roomtest
