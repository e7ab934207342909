// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The records of a recording: its videos and its timed slide pages, made by the recording loader from the
// recording document. Every field is an optional text.

#include "core/models/JsonModel.h"

// One recorded video. `file` is replaced by the playable URL; a single recorded file gets `star` "0.0" and no `end`;
// `isSelect` is the viewer's selection mark ("1" selected).
struct VLMVideo2DModel {
    QString file_id;
    QString file;
    QString title;
    QString totaltime;
    QString line_id;
    QString start_time;
    QString end_time;
    QString streamrule;
    QString star;
    QString end;
    QString isSelect;

    VLM_JSON_MODEL(VLMVideo2DModel, VLM_FIELD(file_id), VLM_FIELD(file), VLM_FIELD(title), VLM_FIELD(totaltime),
                   VLM_FIELD(line_id), VLM_FIELD(start_time), VLM_FIELD(end_time), VLM_FIELD(streamrule),
                   VLM_FIELD(star), VLM_FIELD(end), VLM_FIELD(isSelect))
};

// One timed slide page: `time` in seconds ("%f"), `file` the page image URL, `star` = `time`, `end` the next
// page's `time`, the same text (the largest double for the last page), so the pages leave no gap between them.
struct VLMTimeLineModel {
    QString time;
    QString file;
    QString page_fileid;
    QString file_name;
    QString star;
    QString end;

    VLM_JSON_MODEL(VLMTimeLineModel, VLM_FIELD(time), VLM_FIELD(file), VLM_FIELD(page_fileid), VLM_FIELD(file_name),
                   VLM_FIELD(star), VLM_FIELD(end))
};
