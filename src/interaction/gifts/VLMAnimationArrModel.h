// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one shared gift-animation queue of the process. Appending and removing through the queue notify its
// observers (giftArrChanged); the console empties it directly when it closes, without a notice. Gifts come from any
// member of the room, so the queue is bounded: a gift arriving while it is full is dropped.

#include "core/models/JsonModel.h"

#include <QList>
#include <QObject>

// One gift to animate, from a received gift message. giftType: "0" banner only, "1" left to right, "2" right to
// left, "3" top to bottom, "4" bottom to top.
struct VLMAnimationModel {
    QString avatar;
    QString giftImage;
    QString giftImageSmaller;
    QString giftName;
    QString giftType;
    QString userID;
    QString userName;

    VLM_JSON_MODEL(VLMAnimationModel, VLM_FIELD(avatar), VLM_FIELD(giftImage), VLM_FIELD(giftImageSmaller),
                   VLM_FIELD(giftName), VLM_FIELD(giftType), VLM_FIELD(userID), VLM_FIELD(userName))
};

class VLMAnimationArrModel : public QObject {
    Q_OBJECT
public:
    static VLMAnimationArrModel *getInstance();

    [[nodiscard]] const QList<VLMAnimationModel> &giftArr() const { return m_giftArr; }
    // Most gifts held at once, the one playing included.
    static constexpr qsizetype kMaxGifts = 20;

    // Observed changes. Appending fails (and notifies nothing) while the queue is full.
    bool append(const VLMAnimationModel &gift);
    void removeAt(qsizetype index);
    // Emptied without a notice (the console's close).
    void clearSilently() { m_giftArr.clear(); }

signals:
    void giftArrChanged();

private:
    VLMAnimationArrModel() = default;
    QList<VLMAnimationModel> m_giftArr;
};
