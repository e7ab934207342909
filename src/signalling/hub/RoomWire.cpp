// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/RoomWire.h"

#include <QHash>

#include <utility>

namespace RoomWire {

namespace {

// Every message by its action and code, made from the table once (on first use, by whichever thread comes first).
const QHash<std::pair<QString, int>, RoomMessage> &byName()
{
    static const QHash<std::pair<QString, int>, RoomMessage> names = [] {
        QHash<std::pair<QString, int>, RoomMessage> made;
        for (const Row &r : kRows)
            made.insert({QString::fromLatin1(r.action.data(), static_cast<qsizetype>(r.action.size())), r.cmd},
                        r.message);
        return made;
    }();
    return names;
}

} // namespace

QString whenDropped(RoomMessage message)
{
    const std::string_view text = row(message).whenDropped;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool carriesPeerCommands(const QString &action)
{
    return action == QLatin1String(kToMember) || action == QLatin1String(kToAll);
}

std::optional<RoomMessage> find(const QString &action, int cmd)
{
    const auto found = byName().constFind({action, cmd});
    if (found == byName().constEnd())
        return std::nullopt;
    return *found;
}

} // namespace RoomWire
