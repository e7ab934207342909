// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/lists/VLMLiveListRules.h"

#include <QJsonArray>

namespace VLMLiveListRules {

int refreshStatusForSelectedTab(const QString &selectedLabel)
{
    return selectedLabel == kNowTabLabel ? kStatusNow : kStatusImpend;
}

std::optional<QString> liveIdToEnter(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QList<VLMLiveListCellModel> entriesFromReply(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isArray())
        return {};
    return JsonModel::listFromJson<VLMLiveListCellModel>(data.toArray());
}

bool hostTagVisible(const VLMLiveListCellModel &entry)
{
    return entry.isadmin == 1;
}

bool upcomingMaskVisible(const VLMLiveListCellModel &entry)
{
    return entry.live_status.trimmed().toInt() == 1;
}

bool isAbsoluteImageAddress(const QString &text)
{
    return text.contains(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

HomeMode homeModeFor(bool hasMeetingDetail, bool hasCompany)
{
    if (hasMeetingDetail)
        return HomeMode::Custom;
    return hasCompany ? HomeMode::Company : HomeMode::Normal;
}

HomeModeLayout layoutFor(HomeMode mode)
{
    HomeModeLayout l;
    switch (mode) {
    case HomeMode::Company:
        l.companyPage = true;
        l.myLivesButton = true;
        l.searchField = false;
        l.enterButton = false;
        break;
    case HomeMode::Normal:
        l.tabs = true;
        l.squareButton = true;
        l.searchField = true;
        l.enterButton = true;
        break;
    case HomeMode::Custom:
        l.meetingDetail = true;
        break;
    }
    return l;
}

TabColours tabColours(bool dark)
{
    if (dark)
        return {QColor(100, 100, 100), QColor(50, 50, 50)};
    return {QColor(244, 244, 244), QColor(223, 223, 223)};
}

} // namespace VLMLiveListRules
