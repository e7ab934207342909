// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Gifts, tips and invitations. The gifts every live offers come from data/gifts.json ("gifts"). "/api/v2/record/gift"
// charges the caller's "availablescore" the gift's own price and keeps the record under "gift_records"; a gift the
// balance does not cover, an unknown gift or a price other than the gift's is refused and charges nothing.
// "/api/v1/videoreward" takes a positive whole "score" from the caller's "score" (refused above it) and keeps it
// under "tips". "/api/v1/send/intive" checks every address and keeps the invitation under "invitations".
#include "Standin.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace standin {
namespace {

// The caller's record changed by `change`; false when the caller is no demo user.
bool changeUser(Standin &standin, const QString &userId, const std::function<void(QJsonObject &)> &change)
{
    QJsonArray users = standin.data().value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        if (idText(user.value(QStringLiteral("id"))) != userId)
            continue;
        change(user);
        users.replace(i, user);
        standin.data().insert(QStringLiteral("users"), users);
        return true;
    }
    return false;
}

std::optional<qint64> whole(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

void keep(Standin &standin, const char *list, const QJsonObject &record)
{
    QJsonArray kept = standin.data().value(QLatin1String(list)).toArray();
    kept.append(record);
    standin.data().insert(QLatin1String(list), kept);
}

// Takes `amount` from the caller's balance field; the error to answer with when it cannot.
std::optional<Reply> charge(Standin &standin, const QString &userId, const QString &field, qint64 amount)
{
    std::optional<Reply> refusal;
    const bool known = changeUser(standin, userId, [&](QJsonObject &user) {
        const qint64 balance = idText(user.value(field)).toLongLong();
        if (balance < amount) {
            refusal = Standin::error(400, QStringLiteral("V币余额不足"));
            return;
        }
        user.insert(field, QString::number(balance - amount));
    });
    if (!known)
        return Standin::error(401, QStringLiteral("请重新登录"));
    return refusal;
}

} // namespace

void registerGiftRoutes(Standin &standin)
{
    QFile file(QStringLiteral(":/standin/gifts.json"));
    if (file.open(QIODevice::ReadOnly))
        standin.data().insert(QStringLiteral("gifts"),
                              QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("gifts")));

    standin.http().route(QStringLiteral("/api/v2/gifts"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        if (!standin.live(r.param(QStringLiteral("liveid"))))
            return Standin::error(404, QStringLiteral("直播不存在"));
        return Standin::ok(standin.data().value(QStringLiteral("gifts")).toArray());
    });

    standin.http().route(QStringLiteral("/api/v2/record/gift"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("liveid"));
        if (!standin.live(liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        QJsonObject gift;
        for (const QJsonValue &g : standin.data().value(QStringLiteral("gifts")).toArray())
            if (idText(g[QStringLiteral("id")]) == r.param(QStringLiteral("gift_id")))
                gift = g.toObject();
        if (gift.isEmpty())
            return Standin::error(404, QStringLiteral("礼物不存在"));
        const QString price = idText(gift.value(QStringLiteral("price")));
        if (r.param(QStringLiteral("price")) != price)
            return Standin::error(400, QStringLiteral("礼物价格有误"));
        if (const auto refused = charge(standin, *userId, QStringLiteral("availablescore"), price.toLongLong()))
            return *refused;
        keep(standin, "gift_records",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("liveid"), liveId},
              {QStringLiteral("gift_id"), idText(gift.value(QStringLiteral("id")))},
              {QStringLiteral("price"), price}});
        return Standin::ok();
    });

    standin.http().route(QStringLiteral("/api/v1/videoreward"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("live_id"));
        if (!standin.live(liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        const auto score = whole(r.param(QStringLiteral("score")));
        if (!score || *score <= 0)
            return Standin::error(400, QStringLiteral("打赏金额有误"));
        if (const auto refused = charge(standin, *userId, QStringLiteral("score"), *score))
            return *refused;
        keep(standin, "tips",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("live_id"), liveId},
              {QStringLiteral("score"), QString::number(*score)}});
        return Standin::ok();
    });

    standin.http().route(QStringLiteral("/api/v1/send/intive"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        if (r.param(QStringLiteral("intive_way")) != QLatin1String("email")
            || r.param(QStringLiteral("substance_type")) != QLatin1String("live"))
            return Standin::error(400, QStringLiteral("参数错误"));
        if (!standin.live(r.param(QStringLiteral("intive_id"))))
            return Standin::error(404, QStringLiteral("直播不存在"));
        static const QRegularExpression address(QStringLiteral("^[^@\\s,]+@[^@\\s,]+\\.[A-Za-z]{2,}$"));
        const QStringList emails = r.param(QStringLiteral("emailstr")).split(QLatin1Char(','));
        for (const QString &email : emails)
            if (!address.match(email).hasMatch())
                return Standin::error(400, QStringLiteral("邮件地址有误: %1").arg(email));
        keep(standin, "invitations",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("intive_id"), r.param(QStringLiteral("intive_id"))},
              {QStringLiteral("emails"), QJsonArray::fromStringList(emails)}});
        return Standin::ok();
    });
}

} // namespace standin
