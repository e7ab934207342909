// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/web/VLMCompanyViewController.h"

#include "core/session/AppWindows.h"
#include "core/session/UserSession.h"
#include "core/settings/WebSite.h"
#include "core/web/VLMWebPageHost.h"
#include "platform/web/WebPageView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLMCompanyViewController::VLMCompanyViewController(UserSession &session, AppWindows &windows, QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows)
{
    const double height = m_session.screen_height();
    resize(kWidth, height > 60 ? int(height - 60) : 600);

    auto *band = new QWidget(this);
    band->setFixedHeight(kBandHeight);
    m_searchField = new QLineEdit(band);
    m_searchField->setPlaceholderText(QStringLiteral("输入直播编号"));
    m_enterBtn = new QPushButton(QStringLiteral("进入"), band);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 2, 4, 2);
    bandLayout->addWidget(m_searchField, 1);
    bandLayout->addWidget(m_enterBtn);

    m_webView = VLMWebPageHost::makeBridgedView(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(band);
    root->addWidget(m_webView, 1);

    connect(m_searchField, &QLineEdit::returnPressed, this, &VLMCompanyViewController::enterLiveBtnHandler);
    connect(m_enterBtn, &QPushButton::clicked, this, &VLMCompanyViewController::enterLiveBtnHandler);
}

void VLMCompanyViewController::loadCompanyUrl()
{
    const QString companyUrl = m_session.usermodel() ? m_session.usermodel()->company.url : QString();
    if (companyUrl.isEmpty())
        return;
    // The company address is a path below the web site base.
    QUrl base = WebSite::base();
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    const QUrl address = WebSite::pageAddress(base.resolved(QUrl(companyUrl)), m_session.getAccesstoken());
    qInfo().noquote() << "url:" + WebSite::forLog(address);
    m_webView->load(address);
}

void VLMCompanyViewController::enterLiveBtnHandler()
{
    const QString text = m_searchField->text();
    if (text.isEmpty())
        return;
    m_windows.launchLiveWithID(text, QString(), this);
}
