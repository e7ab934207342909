// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One live as the live lists give it (an element of a list reply's "data"). Shared by the lists, the catalog
// pages and the launch operation. Every field is optional; all are texts except `isadmin`.

#include "core/models/JsonModel.h"

struct VLMLiveListCellModel {
    QString _id;
    QString live_id;
    QString type;
    QString title;
    QString start_time;
    QString end_time;
    QString introduction;
    QString img_thumb;
    QString created_at;
    QString access_type;
    QString pushlivetype;
    QString createsource;
    QString live_status;
    int isadmin = 0;
    QString watermark_url;
    QString is_use_watermark;
    QString img_big;
    QString share_url;
    QString introduction_url;

    // The id the launch and the access gate use: `_id`, or `live_id` when `_id` is absent.
    [[nodiscard]] QString effectiveId() const { return _id.isEmpty() ? live_id : _id; }

    VLM_JSON_MODEL(VLMLiveListCellModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(live_id), VLM_FIELD(type),
                   VLM_FIELD(title), VLM_FIELD(start_time), VLM_FIELD(end_time), VLM_FIELD(introduction),
                   VLM_FIELD(img_thumb), VLM_FIELD(created_at), VLM_FIELD(access_type), VLM_FIELD(pushlivetype),
                   VLM_FIELD(createsource), VLM_FIELD(live_status), VLM_FIELD(isadmin), VLM_FIELD(watermark_url),
                   VLM_FIELD(is_use_watermark), VLM_FIELD(img_big), VLM_FIELD(share_url), VLM_FIELD(introduction_url))
};
