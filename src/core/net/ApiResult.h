// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What a data engine hands its caller: the whole reply dictionary (read even when the call failed) and, for a
// failed call, the error's code and text.

#include <QJsonObject>
#include <QString>

#include <functional>

struct ApiResult {
    QJsonObject reply;
    bool failed = false;
    int errorCode = 0;
    QString errorText;

    [[nodiscard]] QJsonObject data() const { return reply.value(QStringLiteral("data")).toObject(); }
};

using ApiCompletion = std::function<void(const ApiResult &result)>;
