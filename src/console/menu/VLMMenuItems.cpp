// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/menu/VLMMenuItems.h"

#include <algorithm>

namespace {

// Keeps the side menu's item list in step with a role by editing the list in place. update adds
// what the role calls for and removes what it no longer allows, using small helpers that find
// items by name and so avoid duplicates. The order of its steps fixes the order on screen: for a
// host with the online list, an empty list becomes "user", "ppt", "seting", with "user" selected.
// setOnlineNumber and select then change single fields of that list.
const QString kUser = QStringLiteral("user");
const QString kPpt = QStringLiteral("ppt");
const QString kSeting = QStringLiteral("seting");

bool has(const QList<VLMMenuCellModel> &items, const QString &name)
{
    return std::any_of(items.cbegin(), items.cend(), [&name](const VLMMenuCellModel &m) { return m.itemName == name; });
}

void removeAll(QList<VLMMenuCellModel> &items, const QString &name)
{
    items.removeIf([&name](const VLMMenuCellModel &m) { return m.itemName == name; });
}

// "ppt" goes second when the list has items, else it is the only, selected item.
void addPpt(QList<VLMMenuCellModel> &items)
{
    if (has(items, kPpt))
        return;
    VLMMenuCellModel ppt = VLMMenuCellModel::ppt();
    if (items.isEmpty()) {
        ppt.isSelected = true;
        items.append(ppt);
    } else {
        // Puts materials right behind the first item: "user", "seting" becomes "user", "ppt",
        // "seting". The new item is not selected, so the present selection holds.
        items.insert(1, ppt);
    }
}

void addSeting(QList<VLMMenuCellModel> &items)
{
    if (!has(items, kSeting))
        items.append(VLMMenuCellModel::seting());
}

} // namespace

// The label starts at "0" until setOnlineNumber writes a count; the other two items have an empty
// label.
VLMMenuCellModel VLMMenuCellModel::user()
{
    return {QStringLiteral("people_default"), QStringLiteral("people_selected"), QStringLiteral("0"), kUser, false};
}

VLMMenuCellModel VLMMenuCellModel::ppt()
{
    return {QStringLiteral("ppt_default"), QStringLiteral("ppt_selected"), QString(), kPpt, false};
}

VLMMenuCellModel VLMMenuCellModel::seting()
{
    return {QStringLiteral("videoSeting_default"), QStringLiteral("videoSeting_selected"), QString(), kSeting, false};
}

namespace VLMMenuItems {

void update(QList<VLMMenuCellModel> &items, const Role &role)
{
    // Runs before addPpt, so that "user" takes the first place and the selection in an empty list.
    if (role.showOnlineList && !has(items, kUser)) {
        VLMMenuCellModel user = VLMMenuCellModel::user();
        user.isSelected = true;
        items.append(user);
    }
    // A host gets both items whatever the other flags say; the early return keeps the removals
    // below from taking them away again.
    if (role.host) {
        addPpt(items);
        addSeting(items);
        return;
    }
    if (role.speaker)
        addPpt(items);
    // Stage and speaker are independent: a speaker who leaves the stage loses "seting" but keeps
    // "ppt".
    if (role.onStage)
        addSeting(items);
    else
        removeAll(items, kSeting);
    if (!role.speaker)
        removeAll(items, kPpt);
}

QStringList names(const QList<VLMMenuCellModel> &items)
{
    QStringList out;
    for (const VLMMenuCellModel &m : items)
        out << m.itemName;
    return out;
}

bool setOnlineNumber(QList<VLMMenuCellModel> &items, qint64 count)
{
    for (VLMMenuCellModel &m : items) {
        if (m.itemName == kUser) {
            m.labelTxt = QString::number(count);
            return true;
        }
    }
    return false;
}

bool select(QList<VLMMenuCellModel> &items, int row)
{
    // With "user", "ppt", "seting", row 1 moves the selection and gives true, while row 2 or a row
    // out of range changes nothing.
    if (row < 0 || row >= items.size() || items.at(row).itemName == kSeting)
        return false;
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].isSelected = (i == row);
    return true;
}

} // namespace VLMMenuItems
