// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The deck request of the slide show: the live's released pages. Shows nothing itself.

#include "core/api/NQBaseDataEngine.h"

namespace ApiPath {

// `prefix` followed by `id` as one percent-encoded path segment ("/" and "?" inside the id stay in the segment).
[[nodiscard]] QString withId(const char *prefix, const QString &id);

} // namespace ApiPath

class VLMSlideShowDataEngine {
public:
    VLMSlideShowDataEngine() = delete;

    // POST "/api/v1/filelist/<live id>": data.list is the deck.
    static std::shared_ptr<NQBaseDataEngine> getSlideListWithControl(QObject *control, const QString &liveId,
                                                                     NQResponseBlock complete);
};
