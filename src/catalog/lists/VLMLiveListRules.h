// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The rules of the live lists and the home window, kept apart from the widgets: which list a refresh reloads,
// what the number field opens, how a reply becomes rows, what a row shows, which home mode a user gets, and the
// tab colours of the "我的直播" window.

#include "core/models/VLMLiveListCellModel.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace VLMLiveListRules {

// The label the on-air tab carries; the refresh rule compares with it.
inline const QString kNowTabLabel = QStringLiteral("正在直播");
inline const QString kImpendTabLabel = QStringLiteral("即将开始");

// The states a list shows ("live_status" of the list request).
inline constexpr int kStatusNow = 2;
inline constexpr int kStatusImpend = 1;

// Refresh reloads the on-air list only when the selected tab's label is exactly "正在直播"; otherwise the
// upcoming list.
[[nodiscard]] int refreshStatusForSelectedTab(const QString &selectedLabel);

// The live id a typed text opens, as typed; nothing for an empty text.
[[nodiscard]] std::optional<QString> liveIdToEnter(const QString &text);

// The entries of a list reply's "data" in reply order; empty when "data" is missing or not a list.
[[nodiscard]] QList<VLMLiveListCellModel> entriesFromReply(const QJsonObject &reply);

[[nodiscard]] bool hostTagVisible(const VLMLiveListCellModel &entry);
[[nodiscard]] bool upcomingMaskVisible(const VLMLiveListCellModel &entry);

// An avatar or cover text that already is an address ("http://" anywhere, or "https://" at the start) is used
// as it is; any other non-empty text is a CDN path to sign.
[[nodiscard]] bool isAbsoluteImageAddress(const QString &text);

enum class HomeMode { Company, Normal, Custom };
[[nodiscard]] HomeMode homeModeFor(bool hasMeetingDetail, bool hasCompany);

// What each mode shows. `std::nullopt` means the element is left as it is.
struct HomeModeLayout {
    bool companyPage = false;
    bool meetingDetail = false;
    bool tabs = false;
    bool squareButton = false;
    bool myLivesButton = false;
    std::optional<bool> searchField;
    std::optional<bool> enterButton;
};
[[nodiscard]] HomeModeLayout layoutFor(HomeMode mode);

struct TabColours {
    QColor selected;
    QColor unselected;
};
[[nodiscard]] TabColours tabColours(bool dark);

} // namespace VLMLiveListRules
