// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The update check's two sources: the store's lookup service (a setting) and the product's own version endpoint
// on the web site. Both are GET calls that show nothing on failure.

#include "net/ApiResult.h"

#include <QUrl>

#include <optional>

class QObject;

class VLMAppUpdateDataEngine {
public:
    VLMAppUpdateDataEngine() = delete;

    static void forAppStoreControl(QObject *control, ApiCompletion complete);
    static void control(QObject *control, ApiCompletion complete);

    // What a store lookup reply means for a local version.
    struct StoreDecision {
        bool askOwnEndpoint = false;  // no usable results: ask the product's endpoint next
        std::optional<QUrl> prompt;   // a newer version: prompt with this store page
    };
    [[nodiscard]] static StoreDecision decideStoreReply(const QJsonObject &reply, const QString &localVersion);
    // The download page the own endpoint's reply offers for a local version, if any.
    [[nodiscard]] static std::optional<QUrl> decideOwnReply(const QJsonObject &reply, const QString &localVersion);
    // Only a valid https address is ever opened from a reply.
    [[nodiscard]] static std::optional<QUrl> safeUpdateUrl(const QString &text);
};
