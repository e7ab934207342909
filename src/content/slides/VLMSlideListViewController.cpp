// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/VLMSlideListViewController.h"

VLMSlideListViewController::VLMSlideListViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSlideListViewController"));
}

void VLMSlideListViewController::setLayout(int layout)
{
    m_layout = layout;
    updataActionBtnStatus();
}

void VLMSlideListViewController::updataActionBtnStatus()
{
    // No decks are listed yet, so there are no buttons to show or hide.
}
