// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The live lists of the home window: the caller's lives of one state (1 upcoming, 2 on air) from the demo data.
#include "Standin.h"

namespace standin {
namespace {

// The id goes out as a string under both id and live_id, whether the demo data holds a number or a
// string. A key the live lacks is left out, not sent as null.
QJsonObject entry(const QJsonObject &live, const QString &userId)
{
    const QString id = live.value(QStringLiteral("id")).toVariant().toString();
    const bool admin = isLiveAdmin(live, userId);
    QJsonObject e{
        {QStringLiteral("id"), id}, {QStringLiteral("live_id"), id}, {QStringLiteral("isadmin"), admin ? 1 : 0}};
    for (const char *key : {"title", "start_time", "end_time", "introduction", "img_thumb", "access_type",
                            "pushlivetype", "live_status", "watermark_url", "is_use_watermark", "created_at"}) {
        const QString k = QLatin1String(key);
        if (live.contains(k))
            e.insert(k, live.value(k));
    }
    return e;
}

} // namespace

void registerListRoutes(Standin &standin)
{
    // live_status: 1 or 2. Optional page (from 1) and count cut the list into pages.
    standin.http().route(QStringLiteral("/desktop/v1/livelist"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString status = r.param(QStringLiteral("live_status"));
        if (status != QLatin1String("1") && status != QLatin1String("2"))
            return Standin::error(400, QStringLiteral("live_status must be 1 or 2"));
        QJsonArray all;
        // Both sides are compared as text, so a live_status of 1 and one of "1" match alike.
        for (const QJsonValue &live : standin.lives())
            if (live[QStringLiteral("live_status")].toVariant().toString() == status)
                all.append(entry(live.toObject(), *userId));
        // Without count the whole list is the answer and page is ignored.
        if (!r.has(QStringLiteral("count")))
            return Standin::ok(all);
        const int count = qMax(1, r.param(QStringLiteral("count")).toInt());
        // A missing or non-numeric page reads as 0 and is raised to 1.
        const int page = qMax(1, r.param(QStringLiteral("page")).toInt());
        QJsonArray slice;
        // With count 10, page 3 starts at index 20: of 25 entries it gets the last five, and page
        // 4 gets an empty list. The cast comes before the product, so the multiplication is done
        // in qsizetype.
        for (qsizetype i = qsizetype(page - 1) * count; i < all.size() && slice.size() < count; ++i)
            slice.append(all.at(i));
        return Standin::ok(slice);
    });
}

} // namespace standin
