// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One row of the create-a-live form: a cover row, a spacer or a field row, with the label it shows, what the user
// chose (shown and sent), and the request key it fills.

#include <QString>

struct VLMCreateLiveModel {
    enum Type { Cover = 1, Spacer = 2, Field = 3 };

    int type = Spacer;
    QString leftStr;
    QString rightStr;
    QString key;
    QString value;
    bool isOptional = false;
    // The cover row's uploaded picture and thumbnails.
    QString img;
    QString img_thumb;
    QString img_small;
    QString img_little;
    // The access row's viewing password.
    QString zs_watch_password;
    QString pushLiveType;

    static VLMCreateLiveModel CreateWithLeftStr(const QString &leftStr, const QString &rightStr, int type,
                                                const QString &key, bool isOptional)
    {
        VLMCreateLiveModel row;
        row.leftStr = leftStr;
        row.rightStr = rightStr;
        row.type = type;
        row.key = key;
        row.isOptional = isOptional;
        return row;
    }
};
