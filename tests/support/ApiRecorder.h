// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Records what an API call's completion was given, and how often.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QJsonObject>

#include <memory>
#include <optional>

namespace TestSupport {

struct Outcome {
    int calls = 0;
    QJsonObject reply;
    std::optional<NQAPIError> error;
};

inline NQResponseBlock recorder(const std::shared_ptr<Outcome> &outcome)
{
    return [outcome](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        ++outcome->calls;
        outcome->reply = reply;
        outcome->error = error;
    };
}

} // namespace TestSupport
