// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/history/VLMVideoRightViewController.h"

#include "content/history/VLMCoursePage.h"
#include "content/history/VLMVideoChatViewController.h"

#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/ui/ButtonStyle.h"
#include "platform/web/WebPageView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The selected tab is the brand colour, the others dark grey; the white title stays with either.
void paintTab(QPushButton *button, bool selected)
{
    ButtonStyle::filled(button, selected ? QColor(0, 148, 140) : QColor(74, 74, 74), Qt::white, 0);
}

} // namespace

VLMVideoRightViewController::VLMVideoRightViewController(UserSession &session, const LiveContext &live, QWidget *parent)
    : QWidget(parent), m_session(session), m_live(live)
{
    setObjectName(QStringLiteral("VLMVideoRightViewController"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *topView = new QHBoxLayout;
    topView->setSpacing(0);
    const QStringList titles{QStringLiteral("话题"), QStringLiteral("课程小结"), QStringLiteral("课程信息")};
    for (int i = 0; i < 3; ++i) {
        auto *tab = new QPushButton(titles.at(i), this);
        const int tag = kTopicTab + i;
        tab->setProperty("tag", tag);
        tab->setFixedHeight(36);
        ButtonStyle::setTitleColor(tab, Qt::white);
        paintTab(tab, tag == kTopicTab);
        connect(tab, &QPushButton::clicked, this, [this, tag] { selectBtnClick(tag); });
        topView->addWidget(tab);
        m_tabs[i] = tab;
    }
    root->addLayout(topView);
    auto *contentView = new QWidget(this);
    auto *stack = new QStackedLayout(contentView);
    stack->setStackingMode(QStackedLayout::StackAll);
    // The web view itself is made when a page is first shown: a recording watched with its comments only never
    // starts the web engine.
    m_webView = new QWidget(contentView);
    m_webView->setObjectName(QStringLiteral("webView"));
    new QVBoxLayout(m_webView);
    m_webView->layout()->setContentsMargins(0, 0, 0, 0);
    m_chatVC = new VLMVideoChatViewController(m_session, m_live, contentView);
    stack->addWidget(m_webView);
    stack->addWidget(m_chatVC);
    root->addWidget(contentView, 1);
    m_webView->hide();
    m_chatVC->show();
}

QPushButton *VLMVideoRightViewController::tabButton(int tag) const
{
    const int i = tag - kTopicTab;
    return i >= 0 && i < 3 ? m_tabs[i] : nullptr;
}

void VLMVideoRightViewController::selectBtnClick(int tag)
{
    if (tag == m_currentTag)
        return;
    if (QPushButton *last = tabButton(m_currentTag))
        paintTab(last, false);
    if (QPushButton *clicked = tabButton(tag))
        paintTab(clicked, true);
    m_currentTag = tag;
    if (tag == kTopicTab) {
        m_webView->hide();
        m_chatVC->show();
        return;
    }
    if (tag != kConclusionTab && tag != kIntroductionTab)
        return;
    m_chatVC->hide();
    m_webView->show();
    const auto &detail = m_live.liveInfo();
    if (!detail) {
        loadPage(std::nullopt);
        return;
    }
    const QString path = tag == kConclusionTab ? detail->video.livevprinciples_url : detail->video.introduction_url;
    loadPage(VLMCoursePage::urlFor(path, detail->video._id, m_session.getAccesstoken()));
}

void VLMVideoRightViewController::loadPage(const std::optional<QUrl> &url)
{
    if (!m_page) {
        // The course pages get no script bridge: they are only shown.
        m_page = new WebPageView(m_webView);
        m_webView->layout()->addWidget(m_page);
    }
    // A live without a page for the tab shows a blank page.
    m_pageUrl = url.value_or(QUrl());
    if (url) {
        ++m_pageLoads;
        m_page->load(*url);
    } else {
        m_page->setHtml(QString());
    }
}
