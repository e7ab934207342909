// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/api/NQAPIResponseErrorHandler.h"

#include "core/models/JsonModel.h"
#include "core/models/ServerText.h"

#include <QJsonObject>

#include <limits>

namespace {
constexpr int kSuccessCode = 200;
}

int NQAPIResponseErrorHandler::replyCode(const QJsonObject &reply)
{
    // An exact integer within int; a fraction or a number out of range is no code (never cut down to one).
    const std::optional<qint64> code = JsonModel::exactInteger(reply.value(QStringLiteral("code")));
    return code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max()
               ? static_cast<int>(*code)
               : 0;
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
        error.description = ServerText::shown(object.value(QStringLiteral("error_msg")));
    } else {
        error.code = kNotJsonCode;
    }
    if (error.description.isEmpty())
        error.description = networkErrorText();
    handler(error);
}
