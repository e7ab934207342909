// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The materials of a live: its decks (`FileFolderModel`) and the entries of the department file library
// (`VLMFileModel`, a file "2" or a folder "3").

#include "core/models/JsonModel.h"

struct FileFolderModel {
    QString _id;
    QString name;
    QString type;
    QString size;
    QString sha1val;
    QString originpath;
    QString created_at;
    QString updated_at;
    QString _release;
    QString is_print;
    QString print_status;
    // Local: the row, and whether its start button is shown (1) or not (0).
    int cellIndex = 0;
    int showActionButton = 0;

    // The server still converts the file into pages.
    [[nodiscard]] bool isConverting() const
    {
        return is_print == QLatin1String("1") && print_status != QLatin1String("finished");
    }

    VLM_JSON_MODEL(FileFolderModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(name), VLM_FIELD(type), VLM_FIELD(size),
                   VLM_FIELD(sha1val), VLM_FIELD(originpath), VLM_FIELD(created_at), VLM_FIELD(updated_at),
                   VLM_FIELD_KEY(_release, "release"), VLM_FIELD(is_print), VLM_FIELD(print_status))
};

struct VLMFileModel {
    QString _id;
    QString name;
    QString filetotal;
    QString originpath;
    QString smallpath;
    QString pid;
    QString filetype;
    QString is_print;
    QString print_status;
    // Local: the tick, none when listed, 1 chosen, 2 chosen and unchosen again.
    int isSelect = 0;

    [[nodiscard]] bool isFile() const { return filetype == QLatin1String("2"); }
    [[nodiscard]] bool isFolder() const { return filetype == QLatin1String("3"); }

    VLM_JSON_MODEL(VLMFileModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(name), VLM_FIELD(filetotal), VLM_FIELD(originpath),
                   VLM_FIELD(smallpath), VLM_FIELD(pid), VLM_FIELD(filetype), VLM_FIELD(is_print),
                   VLM_FIELD(print_status))
};
