// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMAnimationArrModel.h"

VLMAnimationArrModel *VLMAnimationArrModel::getInstance()
{
    static VLMAnimationArrModel *instance = new VLMAnimationArrModel;
    return instance;
}

void VLMAnimationArrModel::append(const VLMAnimationModel &gift)
{
    m_giftArr.append(gift);
    emit giftArrChanged();
}

void VLMAnimationArrModel::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_giftArr.size())
        return;
    m_giftArr.removeAt(index);
    emit giftArrChanged();
}
