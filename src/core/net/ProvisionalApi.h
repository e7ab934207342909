// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A minimal form-POST call to the API for the engines of the login window and the lists.

#include "net/ApiResult.h"

#include <QVariantMap>

class QObject;

namespace ProvisionalApi {

// POST `path` (joined to the API base, or used as is when absolute) with `params` and the common parameters. The
// completion runs on the main thread, not at all when `owner` is gone first.
void post(QObject *owner, const QString &path, const QVariantMap &params, ApiCompletion completion);

// GET an absolute URL; `withCommonParams` adds the common parameters to the query.
void get(QObject *owner, const QString &url, bool withCommonParams, ApiCompletion completion);

} // namespace ProvisionalApi
