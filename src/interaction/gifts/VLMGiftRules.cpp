// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftRules.h"

#include "core/models/ServerText.h"

namespace VLMGiftRules {

std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(i == 0 && c == QLatin1Char('-') && text.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> balanceAfter(const QString &balance, const QString &amount)
{
    const auto have = wholeNumber(balance);
    const auto pay = wholeNumber(amount);
    if (!have || !pay)
        return std::nullopt;
    qint64 left = 0;
    if (__builtin_sub_overflow(*have, *pay, &left))
        return std::nullopt;
    return QString::number(left);
}

std::optional<qint64> offeredPrice(const QString &price)
{
    const auto value = wholeNumber(price);
    if (!value || *value < 0 || *value > kMaxPrice)
        return std::nullopt;
    return value;
}

QList<VLMGiftModel> offeredGifts(const QJsonArray &reply)
{
    QList<VLMGiftModel> gifts;
    const qsizetype count = std::min(reply.size(), kMaxGifts);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonValue entry = reply.at(i);
        auto gift = entry.isObject() ? JsonModel::fromJson<VLMGiftModel>(entry.toObject()) : std::nullopt;
        if (gift && offeredPrice(gift->price))
            gifts.append(std::move(*gift));
    }
    return gifts;
}

QString shownName(const QString &name)
{
    return ServerText::cut(name, kMaxShownNameChars);
}

QString lostGiftText(const VLMGiftModel &gift)
{
    const auto price = offeredPrice(gift.price);
    return QStringLiteral("礼物“%1”（%2 V币）已赠送并扣费，但未能送到直播间")
        .arg(shownName(gift.name), price ? QString::number(*price) : ServerText::cut(gift.price, 20));
}

bool isAbsoluteUrl(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QJsonObject giftRecordWith(const UserModel &user, const VLMGiftModel &gift,
                           const std::function<QString(const QString &)> &sign)
{
    const auto signedOrEmpty = [&sign](const QString &path) {
        if (path.isEmpty())
            return QString();
        return isAbsoluteUrl(path) ? path : sign(path);
    };
    const QString smaller = signedOrEmpty(gift.img_small);
    const QString large = gift.thumb_img.isEmpty() ? smaller : signedOrEmpty(gift.thumb_img);
    QJsonValue giftType = QString();
    if (const auto type = wholeNumber(gift.show_type))
        giftType = *type;
    else if (!gift.show_type.isEmpty())
        giftType = gift.show_type;
    return {{QStringLiteral("avatar"), signedOrEmpty(user.avatar)},
            {QStringLiteral("userID"), user.user_id},
            {QStringLiteral("userName"), user.nickname},
            {QStringLiteral("giftType"), giftType},
            {QStringLiteral("giftName"), gift.name},
            {QStringLiteral("giftImage"), large},
            {QStringLiteral("giftImageSmaller"), smaller}};
}

} // namespace VLMGiftRules
