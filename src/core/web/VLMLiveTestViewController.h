// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The pre-meeting test page ("会前测试"), opened as a modal window from the meeting detail screen.

#include <QUrl>
#include <QWidget>

class WebPageView;

class VLMLiveTestViewController : public QWidget {
    Q_OBJECT
public:
    explicit VLMLiveTestViewController(QWidget *parent = nullptr);

    // Set before the window is shown.
    void setUrlStr(const QUrl &url) { m_urlStr = url; }
    [[nodiscard]] QUrl urlStr() const { return m_urlStr; }
    [[nodiscard]] WebPageView *webView() const { return m_webView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUrl m_urlStr;
    WebPageView *m_webView = nullptr;
    bool m_loaded = false;
};
