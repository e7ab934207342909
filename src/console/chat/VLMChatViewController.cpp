// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/chat/VLMChatViewController.h"

VLMChatViewController::VLMChatViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMChatViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x2c, 0x2c, 0x32));
    setPalette(p);
}
