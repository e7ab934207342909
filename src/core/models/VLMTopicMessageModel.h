// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One comment of a live's topic: text (`content`) or picture (`thumb_img`), by the user `uasid`. JSON "id" is `_id`.

#include "core/models/JsonModel.h"

struct TopicMessageModel {
    QString _id;
    QString uasid;
    QString nickname;
    QString avatar;
    QString content;
    QString thumb_img;
    QString updated_at;

    VLM_JSON_MODEL(TopicMessageModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(uasid), VLM_FIELD(nickname), VLM_FIELD(avatar),
                   VLM_FIELD(content), VLM_FIELD(thumb_img), VLM_FIELD(updated_at))
};
