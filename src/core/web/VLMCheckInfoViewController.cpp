// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMCheckInfoViewController.h"

#include "core/api/NQAPIClient.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "core/settings/WebSite.h"
#include "core/ui/ButtonStyle.h"
#include "core/web/VLMWebPageHost.h"
#include "platform/web/WebPageView.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kTitleHeight = 50;
constexpr double kPanelShare = 0.7;

} // namespace

VLMCheckInfoViewController::VLMCheckInfoViewController(const QJsonObject &data, QWidget *console)
    : QWidget(console), m_data(data)
{
    qInfo("checkinfo加载出来了");
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("VLMCheckInfoViewController"));
    setStyleSheet(QStringLiteral("#VLMCheckInfoViewController { background-color: rgba(0, 0, 0, 230); }"));

    m_bjView = new QWidget(this);
    m_titleView = new QWidget(m_bjView);
    m_titleView->setAttribute(Qt::WA_StyledBackground);
    m_titleView->setStyleSheet(QStringLiteral("background-color: rgb(0, 148, 140);"));
    m_titleLabel = new QLabel(m_titleView);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 15pt;"));
    m_titleLabel->setText(data.value(QStringLiteral("title")).toVariant().toString());
    m_closeBtn = new QPushButton(m_titleView);
    m_closeBtn->setFixedSize(kTitleHeight, kTitleHeight);
    ButtonStyle::picture(m_closeBtn, QStringLiteral("close02"), QStringLiteral("关闭"), QSize(24, 24));
    m_closeBtn->setVisible(data.value(QStringLiteral("canclose")).toVariant().toString() == QLatin1String("1"));
    connect(m_closeBtn, &QPushButton::clicked, this, &VLMCheckInfoViewController::closeBtnClick);

    m_webView = VLMWebPageHost::makeView(m_bjView);
    connect(m_webView, &WebPageView::bridgeMessage, this, &VLMCheckInfoViewController::jsMessageHandler);
    // A form that cannot be loaded could never be left through the page.
    connect(m_webView, &WebPageView::loadFinished, this, [this](bool ok) {
        if (!ok)
            m_closeBtn->show();
    });

    if (console) {
        console->installEventFilter(this);
        setGeometry(console->rect());
    }
    layoutPanel();
    const QUrl address(data.value(QStringLiteral("checkinfo_url")).toString());
    // On the own site the address carries the token of the session the API calls carry: it is not logged.
    if (AppSettings::isPrivateTransport(address))
        m_webView->load(WebSite::pageAddress(address, NQAPIClient::sharedInstance()->session().getAccesstoken()));
    else
        m_closeBtn->show();
}

void VLMCheckInfoViewController::closeBtnClick()
{
    emit checkInfoRemoveFromSuperView();
}

void VLMCheckInfoViewController::jsMessageHandler(const QString &text)
{
    if (!text.startsWith(QLatin1String("jsbridge:")) && !text.startsWith(QLatin1String("JsBridge:")))
        return;
    if (text.split(QLatin1Char(':')).value(1) == QLatin1String("close_check_info"))
        emit checkInfoRemoveFromSuperView();
}

bool VLMCheckInfoViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The cover follows the console's size.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void VLMCheckInfoViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void VLMCheckInfoViewController::layoutPanel()
{
    const int w = int(width() * kPanelShare);
    const int h = int(height() * kPanelShare);
    m_bjView->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    m_titleView->setGeometry(0, 0, w, kTitleHeight);
    m_titleLabel->setGeometry(0, 0, w, kTitleHeight);
    m_closeBtn->move(w - kTitleHeight, 0);
    m_webView->setGeometry(0, kTitleHeight, w, qMax(0, h - kTitleHeight));
}
