// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMVideoRightViewController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

VLMVideoChatViewController::VLMVideoChatViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMVideoChatViewController"));
}

void VLMVideoChatViewController::removeTimer()
{
    m_polling = false;
}

VLMVideoRightViewController::VLMVideoRightViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMVideoRightViewController"));
    setFixedWidth(320);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QHBoxLayout;
    const QStringList titles{QStringLiteral("话题"), QStringLiteral("简介"), QStringLiteral("推荐")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *tab = new QPushButton(titles.at(i), this);
        const int tag = kTopicTab + i;
        connect(tab, &QPushButton::clicked, this, [this, tag] { tabClicked(tag); });
        tabs->addWidget(tab);
    }
    root->addLayout(tabs);
    auto *content = new QWidget(this);
    auto *stack = new QStackedLayout(content);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_webView = new QWidget(content);
    m_chatVC = new VLMVideoChatViewController(content);
    stack->addWidget(m_webView);
    stack->addWidget(m_chatVC);
    root->addWidget(content, 1);
    tabClicked(kTopicTab);
}

void VLMVideoRightViewController::tabClicked(int tag)
{
    const bool topic = tag == kTopicTab;
    m_chatVC->setVisible(topic);
    m_webView->setVisible(!topic);
}
