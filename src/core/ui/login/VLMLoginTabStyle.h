// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The look the login tabs share: the brand-coloured login button with its white 15-point title, and the fields
// stacked above it.

#include <QList>

class QPushButton;
class QWidget;

namespace VLMLoginTabStyle {

QPushButton *loginButton(QWidget *tab);
void layOut(QWidget *tab, const QList<QWidget *> &fields, QPushButton *loginBtn);

} // namespace VLMLoginTabStyle
