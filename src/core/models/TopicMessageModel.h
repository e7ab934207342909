// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One chat message of a live's room or one comment of a recording's thread. Every field is optional; JSON "id" is
// `_id`. A non-empty thumb_img marks a picture message.

#include "core/models/JsonModel.h"

#include <QString>

struct TopicMessageModel {
    QString _id;
    QString uasid;
    QString parent_id;
    QString content;
    QString filepath;
    QString nickname;
    QString avatar;
    QString thumb_img;
    QString updated_at;
    QString isapproval;
    QString isbarrage;
    QString created_at;
    double msg_type = 0;
    double msg_owner = 0;
    double msg_group = 0;
    QString msg_read_state;
    QString msg_send_state;

    VLM_JSON_MODEL(TopicMessageModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(uasid), VLM_FIELD(parent_id),
                   VLM_FIELD(content), VLM_FIELD(filepath), VLM_FIELD(nickname), VLM_FIELD(avatar),
                   VLM_FIELD(thumb_img), VLM_FIELD(updated_at), VLM_FIELD(isapproval), VLM_FIELD(isbarrage),
                   VLM_FIELD(created_at), VLM_FIELD(msg_type), VLM_FIELD(msg_owner), VLM_FIELD(msg_group),
                   VLM_FIELD(msg_read_state), VLM_FIELD(msg_send_state))
};
