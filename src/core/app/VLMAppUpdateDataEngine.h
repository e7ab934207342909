// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The update check's two sources: the store's lookup service (a setting) and the product's own version endpoint
// on the web site. Both are GET calls that show nothing on failure.

#include "core/api/NQBaseDataEngine.h"

#include <QUrl>

#include <optional>

class VLMAppUpdateDataEngine {
public:
    VLMAppUpdateDataEngine() = delete;

    // GET the store lookup URL (a setting) as it is: no common parameters.
    static std::shared_ptr<NQBaseDataEngine> forAppStoreControl(QObject *control, NQResponseBlock complete);
    // GET the web site's "/api/v1/app/" followed by the application's bundle identifier.
    static std::shared_ptr<NQBaseDataEngine> control(QObject *control, NQResponseBlock complete);

    // What a store lookup reply means for a local version.
    struct StoreDecision {
        bool askOwnEndpoint = false; // no usable results: ask the product's endpoint next
        std::optional<QUrl> prompt; // a newer version: prompt with this store page
    };
    [[nodiscard]] static StoreDecision decideStoreReply(const QJsonObject &reply, const QString &localVersion);
    // The download page the own endpoint's reply offers for a local version, if any.
    [[nodiscard]] static std::optional<QUrl> decideOwnReply(const QJsonObject &reply, const QString &localVersion);
    // Only a valid https address is ever opened from a reply.
    [[nodiscard]] static std::optional<QUrl> safeUpdateUrl(const QString &text);
};
