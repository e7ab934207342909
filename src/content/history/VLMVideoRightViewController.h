// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording viewer's side panel: three tabs over a content view. The topic tab (tag 101) shows the recording's
// comment thread; the course summary (102) and course information (103) tabs hide it and show the live's page of
// the web site, loaded afresh on each switch to the tab, for the session's user. A hidden thread keeps polling. The
// live is the viewer's (`live`, which outlives the panel).

#include <QUrl>
#include <QWidget>

#include <optional>

class LiveContext;
class QPushButton;
class UserSession;
class VLMVideoChatViewController;
class WebPageView;

class VLMVideoRightViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopicTab = 101;
    static constexpr int kConclusionTab = 102;
    static constexpr int kIntroductionTab = 103;

    VLMVideoRightViewController(UserSession &session, const LiveContext &live, QWidget *parent = nullptr);

    [[nodiscard]] VLMVideoChatViewController *chatVC() const { return m_chatVC; }
    // The area the pages show in, and the web view in it once a page was shown.
    [[nodiscard]] QWidget *webView() const { return m_webView; }
    [[nodiscard]] WebPageView *pageView() const { return m_page; }
    [[nodiscard]] QPushButton *tabButton(int tag) const;
    [[nodiscard]] int currentTab() const { return m_currentTag; }
    // The page the web view was last asked to show; empty for a blank page.
    [[nodiscard]] QUrl pageUrl() const { return m_pageUrl; }
    // How many pages the web view was asked to load so far.
    [[nodiscard]] int pageLoads() const { return m_pageLoads; }

    // A tab button was pressed (tags 101, 102, 103).
    void selectBtnClick(int tag);

private:
    void loadPage(const std::optional<QUrl> &url);

    UserSession &m_session;
    const LiveContext &m_live;
    VLMVideoChatViewController *m_chatVC = nullptr;
    QWidget *m_webView = nullptr;
    WebPageView *m_page = nullptr;
    QPushButton *m_tabs[3] = {};
    int m_currentTag = kTopicTab;
    QUrl m_pageUrl;
    int m_pageLoads = 0;
};
