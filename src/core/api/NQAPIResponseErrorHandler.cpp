// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQAPIResponseErrorHandler.h"

#include <QJsonObject>

namespace {
constexpr int kSuccessCode = 200;
}

int NQAPIResponseErrorHandler::replyCode(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QStringLiteral("code"));
    if (code.isDouble())
        return static_cast<int>(code.toInteger());
    if (code.isString()) {
        bool ok = false;
        const int value = code.toString().trimmed().toInt(&ok);
        return ok ? value : 0;
    }
    return 0;
}

void NQAPIResponseErrorHandler::errorHandlerWithRequestDataModel(
    const NQAPIBaseRequestDataModel &model, const QString &url, const QJsonValue &reply,
    const std::optional<NQAPIError> &transportError,
    const std::function<void(const std::optional<NQAPIError> &)> &handler)
{
    Q_UNUSED(model);
    if (!handler)
        return;
    if (transportError) {
        handler(transportError);
        return;
    }
    NQAPIError error;
    error.URL = url;
    if (reply.isObject()) {
        const QJsonObject object = reply.toObject();
        error.code = replyCode(object);
        if (error.code == kSuccessCode) {
            handler(std::nullopt);
            return;
        }
        error.data = object;
        const QJsonValue message = object.value(QStringLiteral("error_msg"));
        if (message.isString() && !message.toString().isEmpty())
            error.description = message.toString();
    } else {
        error.code = kNotJsonCode;
    }
    if (error.description.isEmpty())
        error.description = networkErrorText();
    handler(error);
}
