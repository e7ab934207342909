// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One typed row of the company catalog: its layout, the group it belongs to or heads, and its live entries.

#include "core/models/JsonModel.h"
#include "core/models/VLMLiveListCellModel.h"

struct VLMGroupModel {
    QString _id;
    QString title;
    QString icon;
    QString right_button_title;
    QString type;

    VLM_JSON_MODEL(VLMGroupModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(title), VLM_FIELD(icon),
                   VLM_FIELD(right_button_title), VLM_FIELD(type))
};

struct VLMLiveVideoModel {
    QString layout_type; // "LayoutImgList", "LayoutTitle", "LayoutColOne" or "LayoutColTwo"
    VLMGroupModel group;
    QList<VLMLiveListCellModel> data;

    VLM_JSON_MODEL(VLMLiveVideoModel, VLM_FIELD(layout_type), VLM_FIELD(group), VLM_FIELD(data))
};

// Plain Qt values only: a growing list moves its rows as memory instead of copying them one by one.
Q_DECLARE_TYPEINFO(VLMGroupModel, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(VLMLiveVideoModel, Q_RELOCATABLE_TYPE);
