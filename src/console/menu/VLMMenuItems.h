// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The side menu's items and how they follow the local user's role: "user" (online list), "ppt" (materials) and
// "seting" (settings window). Pure logic; the menu view shows the list.

#include <QList>
#include <QString>

struct VLMMenuCellModel {
    QString imageName;
    QString selectedImageName;
    QString labelTxt;
    QString itemName;
    bool isSelected = false;

    static VLMMenuCellModel user();
    static VLMMenuCellModel ppt();
    static VLMMenuCellModel seting();
};

namespace VLMMenuItems {

// What decides the items: the role flags of the session, the local user's stage state and the live's switch.
struct Role {
    bool host = false;
    bool speaker = false;
    bool onStage = false;
    bool showOnlineList = false;
};

// Brings `items` in line with the role: items already there stay as they are (with their selection), missing ones
// are added and unwanted ones removed.
void update(QList<VLMMenuCellModel> &items, const Role &role);

// The item names in order (for logs and tests).
[[nodiscard]] QStringList names(const QList<VLMMenuCellModel> &items);

// Writes the online count into the "user" item; false when there is none.
bool setOnlineNumber(QList<VLMMenuCellModel> &items, qint64 count);

// Selection after choosing row `row`: "seting" keeps the current selection (false), any other item becomes the only
// selected one (true).
bool select(QList<VLMMenuCellModel> &items, int row);

} // namespace VLMMenuItems
