// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "catalog/menu/VLMTopMenuItem.h"

#include <QPushButton>

namespace {

constexpr int kLineHeight = 2;

} // namespace

VLMTopMenuItem::VLMTopMenuItem(QWidget *parent) : QWidget(parent)
{
    setUI();
}

void VLMTopMenuItem::setUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_button = new QPushButton(this);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                           "color: rgb(100,100,100); }"));
    connect(m_button, &QPushButton::clicked, this, &VLMTopMenuItem::btnClick);
    m_lineView = new QWidget(this);
    m_lineView->setAttribute(Qt::WA_StyledBackground);
    m_lineView->setStyleSheet(QStringLiteral("background: rgb(0,148,140);"));
    m_lineView->hide();
}

void VLMTopMenuItem::setIsSelect(bool flag)
{
    m_isSelect = flag;
    m_lineView->setVisible(flag);
}

void VLMTopMenuItem::btnClick()
{
    if (m_delegate)
        m_delegate->selectMenuWithIndex(m_index);
}

void VLMTopMenuItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_button->setGeometry(0, 0, width(), height() - kLineHeight);
    m_lineView->setGeometry(0, height() - kLineHeight, width(), kLineHeight);
}
