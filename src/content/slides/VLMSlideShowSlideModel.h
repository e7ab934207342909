// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One page of the presented deck, as the deck list gives it. "page_media" lists the CDN paths of the page's videos.

#include "core/models/JsonModel.h"

#include <QStringList>

struct VLMSlideShowSlideModel {
    QString _id;
    QString name;
    QString type;
    QString originpath;
    QString filetype;
    QString mediumpath;
    QString smallpath;
    QString pid;
    QString updated_at;
    QString created_at;
    QString status;
    QString _release;
    QJsonArray page_media;
    // The page's 1-based position in the deck, set after every load.
    QString orderNumber;

    [[nodiscard]] QStringList videoPaths() const
    {
        QStringList paths;
        for (const QJsonValue &v : page_media)
            if (v.isString() && !v.toString().isEmpty())
                paths.append(v.toString());
        return paths;
    }

    VLM_JSON_MODEL(VLMSlideShowSlideModel, VLM_REQUIRED_KEY(_id, "id"), VLM_FIELD(name), VLM_FIELD(type),
                   VLM_FIELD(originpath), VLM_FIELD(filetype), VLM_FIELD(mediumpath), VLM_FIELD(smallpath),
                   VLM_FIELD(pid), VLM_FIELD(updated_at), VLM_FIELD(created_at), VLM_FIELD(status),
                   VLM_FIELD_KEY(_release, "release"), VLM_FIELD(page_media))
};

namespace SlideDeck {

// The deck list of a reply's "data.list": every element must map (an element without "id" fails the whole list,
// which then gives an empty deck). Each page gets its order number.
[[nodiscard]] QList<VLMSlideShowSlideModel> fromReply(const QJsonObject &reply);

} // namespace SlideDeck
