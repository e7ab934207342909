// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The comment calls of a live's topic: a page of the list ("/api/v1/topiclist", `data` a list of comments) and
// storing a new comment ("/api/v1/topicstore", `data.id` the new comment's id). Errors are shown by no one.

#include "core/api/NQBaseDataEngine.h"

class VLMChatEngine {
public:
    VLMChatEngine() = delete;

    // The number of comments asked for per page.
    static constexpr int kPageCount = 10;

    // prev "0": comments newer than the anchor (the newest page without one); "1": older than the anchor. The anchor
    // (`detailId`, `updatedAt`) is sent only when non-empty.
    static std::shared_ptr<NQBaseDataEngine> topicID(QObject *control, const QString &topicId, const QString &prev,
                                                     const QString &updatedAt, const QString &detailId,
                                                     NQResponseBlock complete);
    static std::shared_ptr<NQBaseDataEngine> sendWithControl(QObject *control, const QString &topicId,
                                                             const QString &info, NQResponseBlock complete);
};
