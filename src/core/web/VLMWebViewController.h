// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The web sheet: a title bar with a back button over a page of the web site, opened by the script bridge for
// notices, feedback and pages a page asks for. It closes with its back button, through the bridge and when the
// application quits.

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class WebPageView;

class VLMWebViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    // `height`: the session's screen height, which the sheet takes (600 when none is known).
    explicit VLMWebViewController(double height, QWidget *parent = nullptr);

    // Set before the sheet is shown.
    void setTitleStr(const QString &title);
    void setUrlStr(const QUrl &url) { m_urlStr = url; }
    [[nodiscard]] QString titleStr() const { return m_titleStr; }
    [[nodiscard]] QUrl urlStr() const { return m_urlStr; }

    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    [[nodiscard]] QPushButton *backBtn() const { return m_backBtn; }

    void back();
    void backBtnClick() { back(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_titleStr;
    QUrl m_urlStr;
    QWidget *m_topBarView = nullptr;
    QPushButton *m_backBtn = nullptr;
    QLabel *m_titleLabel = nullptr;
    WebPageView *m_webView = nullptr;
    bool m_loaded = false;
};
