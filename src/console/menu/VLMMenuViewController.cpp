// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/menu/VLMMenuViewController.h"

VLMMenuViewControllerDelegate::~VLMMenuViewControllerDelegate() = default;

VLMMenuViewController::VLMMenuViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMMenuViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x23, 0x23, 0x28));
    setPalette(p);
}
