// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The invitation endpoint: a form POST under the current environment's base URL that shows nothing itself.

#include "core/api/NQBaseDataEngine.h"

#include <QStringList>

class VLMEmailInviteDataEngine {
public:
    VLMEmailInviteDataEngine() = delete;

    // "/api/v1/send/intive": invites every address (joined with "," in list order) to the live by e-mail.
    static std::shared_ptr<NQBaseDataEngine> sendEamilInviteWithControl(QObject *control, const QString &liveID,
                                                                        const QStringList &emails,
                                                                        NQResponseBlock complete);
};
