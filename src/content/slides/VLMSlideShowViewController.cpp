// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideShowViewController.h"

VLMSlideShowViewController::VLMSlideShowViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSlideShowViewController"));
}

void VLMSlideShowViewController::stop()
{
    m_pageState = {};
}

void VLMSlideShowViewController::updataViewWithCurrentSocketData(const QJsonObject &pageState)
{
    m_pageState = pageState;
}

void VLMSlideShowViewController::updataViewWithLastSockerData(const QJsonObject &pageState)
{
    m_pageState = pageState;
}
