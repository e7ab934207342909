// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "interaction/gifts/VLMGiftViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLMGiftView::VLMGiftView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMGiftView"));
}

VLMSmallGiftView::VLMSmallGiftView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMSmallGiftView"));
    setGeometry(frame);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#VLMSmallGiftView { background: black; border-radius: 25px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_avatar = new QLabel(this);
    m_text = new QLabel(this);
    // Names and gift names come from other members: never rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    m_picture = new QLabel(this);
    layout->addWidget(m_avatar);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_picture);
}

void VLMSmallGiftView::updataGiftWith(const VLMAnimationModel &gift)
{
    m_text->setText(QStringLiteral("%1送出了%2").arg(gift.userName, gift.giftName));
}

VLMDaShangViewController::VLMDaShangViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMDaShangViewController"));
    auto *layout = new QVBoxLayout(this);
    m_amount = new QLineEdit(this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &VLMDaShangViewController::closeBtnClick);
    layout->addWidget(m_amount);
    layout->addWidget(close);
}

void VLMDaShangViewController::closeBtnClick()
{
    m_amount->clear();
    hide();
    setParent(nullptr);
}
