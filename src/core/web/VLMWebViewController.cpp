// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMWebViewController.h"

#include "core/session/PZSingleton.h"
#include "core/web/VLMJSManager.h"
#include "core/web/VLMWebPageHost.h"
#include "platform/web/WebPageView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitleBarStyle = QStringLiteral("background-color: rgb(0, 148, 140);");

} // namespace

VLMWebViewController::VLMWebViewController(double height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLMWebViewController"));
    setStyleSheet(QStringLiteral("#VLMWebViewController { background: white; }"));
    resize(kWidth, height > 0 ? int(height) : 600);

    m_topBarView = new QWidget(this);
    m_topBarView->setAttribute(Qt::WA_StyledBackground);
    m_topBarView->setStyleSheet(kTitleBarStyle);
    m_topBarView->setFixedHeight(44);
    m_backBtn = new QPushButton(QStringLiteral("返回"), m_topBarView);
    m_backBtn->setFlat(true);
    m_backBtn->setStyleSheet(QStringLiteral("color: white; font-size: 15pt; border: none;"));
    m_titleLabel = new QLabel(m_topBarView);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    auto *bar = new QHBoxLayout(m_topBarView);
    bar->addWidget(m_backBtn);
    bar->addWidget(m_titleLabel, 1);
    bar->addSpacing(m_backBtn->sizeHint().width());

    m_webView = VLMWebPageHost::makeBridgedView(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_topBarView);
    root->addWidget(m_webView, 1);

    connect(m_backBtn, &QPushButton::clicked, this, &VLMWebViewController::backBtnClick);
    connect(VLMJSManager::shareManager(), &VLMJSManager::exitVelmora, this, &VLMWebViewController::back);
}

void VLMWebViewController::setTitleStr(const QString &title)
{
    m_titleStr = title;
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

void VLMWebViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    m_webView->load(m_urlStr);
}

void VLMWebViewController::back()
{
    close();
}
