// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/company/VLMCatalogRules.h"

#include <QJsonArray>

namespace VLMCatalogRules {

Layout layoutOf(const VLMLiveVideoModel &row)
{
    if (row.layout_type == QLatin1String("LayoutImgList"))
        return Layout::ImgList;
    if (row.layout_type == QLatin1String("LayoutTitle"))
        return Layout::Title;
    if (row.layout_type == QLatin1String("LayoutColOne"))
        return Layout::ColOne;
    if (row.layout_type == QLatin1String("LayoutColTwo"))
        return Layout::ColTwo;
    return Layout::None;
}

int rowHeight(Layout layout)
{
    switch (layout) {
    case Layout::ImgList:
        return 200;
    case Layout::Title:
        return 50;
    case Layout::ColOne:
        return 90;
    case Layout::ColTwo:
        return 167;
    case Layout::None:
        break;
    }
    return 0;
}

std::optional<KindTag> kindTag(const VLMLiveListCellModel &entry)
{
    if (entry.live_status == QLatin1String("3"))
        return std::nullopt;
    const QString &kind = entry.pushlivetype;
    if (kind == QLatin1String("0"))
        return KindTag{QStringLiteral("教学直播"), QColor(247, 108, 108)};
    if (kind == QLatin1String("1"))
        return KindTag{QStringLiteral("视频直播"), kBrandColour};
    if (kind == QLatin1String("2"))
        return KindTag{QStringLiteral("互动直播"), QColor(88, 130, 18)};
    if (kind == QLatin1String("4"))
        return KindTag{QStringLiteral("直播答题"), QColor(88, 130, 18)};
    return std::nullopt;
}

QList<VLMLiveVideoModel> rowsFromReply(const QJsonObject &reply)
{
    return JsonModel::listFromJson<VLMLiveVideoModel>(reply.value(QStringLiteral("data")).toArray());
}

std::optional<VLMGroupModel> historyGroup(const QList<VLMLiveVideoModel> &rows)
{
    std::optional<VLMGroupModel> found;
    for (const VLMLiveVideoModel &row : rows)
        if (row.group.title == kHistoryGroupTitle)
            found = row.group;
    return found;
}

int nextIndex(int index, qsizetype count)
{
    if (count <= 0)
        return 0;
    return index + 1 >= count ? 0 : index + 1;
}

int previousIndex(int index, qsizetype count)
{
    if (count <= 0)
        return 0;
    return index - 1 < 0 ? int(count - 1) : index - 1;
}

std::optional<int> stripOffset(qsizetype index, qsizetype count)
{
    if (count < 6)
        return std::nullopt;
    const qsizetype limit = 70 * count - 350;
    const qsizetype wanted = 70 * index - 165;
    return int(qBound<qsizetype>(0, wanted, limit));
}

} // namespace VLMCatalogRules
