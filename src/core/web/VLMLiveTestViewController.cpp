// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMLiveTestViewController.h"

#include "core/web/VLMWebPageHost.h"
#include "platform/web/WebPageView.h"

#include <QVBoxLayout>

VLMLiveTestViewController::VLMLiveTestViewController(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("会前测试"));
    resize(900, 640);
    m_webView = VLMWebPageHost::makeBridgedView(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_webView);
}

void VLMLiveTestViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    m_webView->load(m_urlStr);
}
