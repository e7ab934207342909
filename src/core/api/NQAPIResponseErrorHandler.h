// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Reads a reply envelope {code, error_msg, data} and decides between success and error.

#include "core/api/NQAPIBaseRequestDataModel.h"

#include <QJsonValue>

class NQAPIResponseErrorHandler {
public:
    NQAPIResponseErrorHandler() = delete;

    // The text of an error without a message of its own.
    static QString networkErrorText() { return QStringLiteral("网络错误"); }
    // The code of a reply that is not a JSON object.
    static constexpr int kNotJsonCode = -800;

    // Calls `handler` once: with the transport error when there is one, with nothing for a JSON object whose
    // "code" is 200 (number or numeric text), else with an error of the reply's code (-800 when the reply is not a
    // JSON object) described by its "error_msg" (trimmed, cut to a readable length) or "网络错误".
    static void errorHandlerWithRequestDataModel(const NQAPIBaseRequestDataModel &model, const QString &url,
                                                 const QJsonValue &reply,
                                                 const std::optional<NQAPIError> &transportError,
                                                 const std::function<void(const std::optional<NQAPIError> &)> &handler);

    // The reply's "code" as an exact integer (number or numeric text); absent, fractional, out of range or
    // unreadable counts as 0.
    [[nodiscard]] static int replyCode(const QJsonObject &reply);
};
