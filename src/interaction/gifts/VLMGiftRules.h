// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The exact rules of paying and giving: balances in V币 and the gift record broadcast to the room.

#include "interaction/gifts/VLMGiftModel.h"

#include "core/models/ReplyModels.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace VLMGiftRules {

// Most gifts a panel takes from the gifts reply; the rest are not offered.
inline constexpr qsizetype kMaxGifts = 500;
// Highest price offered, in V币.
inline constexpr qint64 kMaxPrice = 1000000;
// Characters of a gift or member name shown on a tile or a banner.
inline constexpr qsizetype kMaxShownNameChars = 16;

// The price of a gift the panel may offer: a whole number of V币 from 0 to kMaxPrice; none for anything else (such a
// gift is left out of the panel).
[[nodiscard]] std::optional<qint64> offeredPrice(const QString &price);
// The gifts of a gifts reply the panel offers: of the first kMaxGifts entries, those with an offered price.
[[nodiscard]] QList<VLMGiftModel> offeredGifts(const QJsonArray &reply);
// A gift or member name as a tile or a banner shows it: cut to kMaxShownNameChars characters.
[[nodiscard]] QString shownName(const QString &name);
// What the giver of a paid gift that did not reach the room is told: the gift, its price, and that it was charged.
[[nodiscard]] QString lostGiftText(const VLMGiftModel &gift);

// The amount a whole decimal text holds ("+" and white space not allowed); none for anything else or a number
// outside 64 bits.
[[nodiscard]] std::optional<qint64> wholeNumber(const QString &text);

// The balance text after paying `amount`: the decimal text of balance minus amount. None (keep the balance as it
// is: the server holds the real one) when either text is not a whole number or the result would not fit.
[[nodiscard]] std::optional<QString> balanceAfter(const QString &balance, const QString &amount);

// An address that is already absolute (http or https) and must not be signed again.
[[nodiscard]] bool isAbsoluteUrl(const QString &address);

// The gift record a giver broadcasts: avatar (signed unless absolute), userID, userName, giftType (the gift's
// show_type as a number, "" when the gifts reply had none), giftName, giftImage (signed thumb_img, else the small
// image) and giftImageSmaller (signed img_small, else ""). `sign` turns a CDN path into its signed URL.
[[nodiscard]] QJsonObject giftRecordWith(const UserModel &user, const VLMGiftModel &gift,
                                         const std::function<QString(const QString &)> &sign);

} // namespace VLMGiftRules
