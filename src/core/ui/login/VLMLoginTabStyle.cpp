// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginTabStyle.h"

#include "core/tools/PlatformHelpers.h"
#include "core/ui/ButtonStyle.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace VLMLoginTabStyle {

QPushButton *loginButton(QWidget *tab)
{
    auto *button = new QPushButton(QStringLiteral("登录"), tab);
    ButtonStyle::filled(button, QColor(0, 148, 140), Qt::white, 0);
    PlatformHelpers::setStyleFragment(button, QStringLiteral("font"),
                                      QStringLiteral("font-size: 15pt; min-height: 32px;"));
    return button;
}

void layOut(QWidget *tab, const QList<QWidget *> &fields, QPushButton *loginBtn)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(12);
    for (QWidget *field : fields)
        layout->addWidget(field);
    layout->addSpacing(10);
    layout->addWidget(loginBtn);
    layout->addStretch(1);
}

} // namespace VLMLoginTabStyle
