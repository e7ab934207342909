// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the session state reads of the open live console. The console (a higher layer) implements it; the session
// only knows the console as the QObject set with PZSingleton::setMainVideoViewVC and casts it to this interface.

#include "core/models/ReplyModels.h"

#include <QList>

#include <optional>

class LiveConsole {
public:
    virtual ~LiveConsole();

    // The members of the console's online list; none while the console has no online list yet.
    [[nodiscard]] virtual std::optional<QList<VLMOnlineUserModel>> onlineMembers() const = 0;
};
