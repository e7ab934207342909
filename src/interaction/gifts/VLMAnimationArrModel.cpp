// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMAnimationArrModel.h"

VLMAnimationArrModel *VLMAnimationArrModel::getInstance()
{
    static VLMAnimationArrModel *instance = new VLMAnimationArrModel;
    return instance;
}

bool VLMAnimationArrModel::append(const VLMAnimationModel &gift)
{
    if (m_giftArr.size() >= kMaxGifts)
        return false;
    m_giftArr.append(gift);
    emit giftArrChanged();
    return true;
}

void VLMAnimationArrModel::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_giftArr.size())
        return;
    m_giftArr.removeAt(index);
    emit giftArrChanged();
}
