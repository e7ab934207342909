// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The check-in form that the live console lays over itself when the live asks for one: a dimmed cover with a panel
// holding a title bar and the form page. It closes only when the console removes it: on its close button (shown when
// the reply's "canclose" is "1", or when the page could not be loaded, so that the console never stays locked) or
// when the page posts "jsbridge:close_check_info".

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QPushButton;
class WebPageView;

class VLMCheckInfoViewController : public QWidget {
    Q_OBJECT
public:
    // `data` is the check-in reply's "data": "title", "canclose", "checkinfo_url".
    explicit VLMCheckInfoViewController(const QJsonObject &data, QWidget *console);

    [[nodiscard]] const QJsonObject &data() const { return m_data; }
    [[nodiscard]] WebPageView *webView() const { return m_webView; }
    [[nodiscard]] QPushButton *closeBtn() const { return m_closeBtn; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }

    void closeBtnClick();
    // The page's own messages: only "close_check_info" (exactly so) asks the console to remove the form.
    void jsMessageHandler(const QString &text);

signals:
    // The console removes the form's view and the form.
    void checkInfoRemoveFromSuperView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanel();

    QJsonObject m_data;
    QWidget *m_bjView = nullptr;
    QWidget *m_titleView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeBtn = nullptr;
    WebPageView *m_webView = nullptr;
};
