// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The exact rules of paying and giving: balances in V币 and the gift record broadcast to the room.

#include "interaction/gifts/VLMGiftModel.h"

#include "core/models/ReplyModels.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace VLMGiftRules {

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
