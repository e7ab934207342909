// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The rules of the company catalog pages, apart from the widgets: row layouts and heights, the kind tag, the
// history group, the picture row's carousel and where a tab strip scrolls to.

#include "catalog/company/VLMLiveVideoModel.h"

#include <QColor>
#include <QJsonObject>

#include <optional>

namespace VLMCatalogRules {

enum class Layout { None, ImgList, Title, ColOne, ColTwo };

inline const QString kHistoryGroupTitle = QStringLiteral("历史直播");
inline const QColor kBrandColour(0, 148, 140);

[[nodiscard]] Layout layoutOf(const VLMLiveVideoModel &row);
// 200, 50, 90 and 167 points; a row of no known layout takes none.
[[nodiscard]] int rowHeight(Layout layout);

struct KindTag {
    QString text;
    QColor colour;
};
// The tag naming a live's kind; none for an ended live ("3") and for a kind the catalog has no tag for.
[[nodiscard]] std::optional<KindTag> kindTag(const VLMLiveListCellModel &entry);

// The catalog rows of a reply's "data" in reply order; entries that are no object are left out.
[[nodiscard]] QList<VLMLiveVideoModel> rowsFromReply(const QJsonObject &reply);
// The group of the last row titled "历史直播", if any.
[[nodiscard]] std::optional<VLMGroupModel> historyGroup(const QList<VLMLiveVideoModel> &rows);

// The picture row's carousel: the next and previous index, wrapping around; 0 for an empty row.
[[nodiscard]] int nextIndex(int index, qsizetype count);
[[nodiscard]] int previousIndex(int index, qsizetype count);

// Where a strip of `count` tabs scrolls when tab `index` is chosen: 70 points per tab, the chosen one brought
// towards the middle of the 350-point sheet. None for fewer than six tabs (the strip does not move).
[[nodiscard]] std::optional<int> stripOffset(qsizetype index, qsizetype count);

} // namespace VLMCatalogRules
