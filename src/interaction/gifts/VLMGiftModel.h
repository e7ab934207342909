// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One gift a live offers, from the gifts reply. Numbers arrive as texts (the mapper turns them into their decimal
// text); a field the reply does not carry stays empty.

#include "core/models/JsonModel.h"

struct VLMGiftModel {
    QString _id;
    QString uas_company_id;
    QString price; // in V币
    QString show_type; // how receivers animate it: "0" banner only, "1" to "4" a flight
    QString name;
    QString img_small; // CDN path of the small image (tile and banner)
    QString thumb_img; // CDN path of the large image (the flight)

    VLM_JSON_MODEL(VLMGiftModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(uas_company_id), VLM_FIELD(price),
                   VLM_FIELD(show_type), VLM_FIELD(name), VLM_FIELD(img_small), VLM_FIELD(thumb_img))
};
