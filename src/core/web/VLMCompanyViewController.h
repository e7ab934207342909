// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The home page of the user's company, a page of the product's web site, inside the home window, with a field in
// which a live's number is typed to open that live. The page's buttons reach the client through the script bridge;
// the sheets they ask for open over this page.

#include <QWidget>

class AppWindows;
class QLineEdit;
class QPushButton;
class UserSession;
class WebPageView;

class VLMCompanyViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kBandHeight = 30;

    // The session and the window opener must outlive the page.
    VLMCompanyViewController(UserSession &session, AppWindows &windows, QWidget *parent = nullptr);

    // Builds the company page's address (web site base + the company's `url`, with the platform and, on the own
    // site, the access token) and loads it. Without a company address nothing is loaded.
    void loadCompanyUrl();
    void enterLiveBtnHandler();

    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    [[nodiscard]] QLineEdit *searchField() const { return m_searchField; }
    [[nodiscard]] QPushButton *enterButton() const { return m_enterBtn; }

private:
    UserSession &m_session;
    AppWindows &m_windows;
    WebPageView *m_webView = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_enterBtn = nullptr;
};
