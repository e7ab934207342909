// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The access-type chooser laid over a view: a dimmed cover with a white panel of one button per access code
// (1 "公开", 2 "密码访问", 3 "白名单访问", 4 "付费访问", 5 "内部公开"; 1, 2 and 5 when no list is given). Password
// access first asks for the password; closing that entry without one leaves the chooser open. A press on the cover
// outside the panel answers two empty texts. The chooser answers once and removes itself.

#include "catalog/widgets/VLMInputView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;

// A panel that takes presses so that they do not reach the cover around it.
class VLMBJView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class VLMSelectAccessTypeView : public QWidget {
    Q_OBJECT
public:
    // Called with the chosen code as text and the password ("" unless the code is "2"); two empty texts when
    // nothing was chosen.
    using ResultBlock = std::function<void(const QString &type, const QString &password)>;

    VLMSelectAccessTypeView(QWidget *over, const QList<int> &option, ResultBlock resultBlock);

    [[nodiscard]] static QString titleForCode(int code);

    void selectBtnClick(int code);

    [[nodiscard]] const QList<int> &option() const { return m_option; }
    [[nodiscard]] VLMBJView *panel() const { return m_panel; }
    [[nodiscard]] const QList<QPushButton *> &buttons() const { return m_buttons; }
    [[nodiscard]] VLMInputView *input() const { return m_input; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(const QString &type, const QString &password);

    QList<int> m_option;
    ResultBlock m_resultBlock;
    VLMBJView *m_panel = nullptr;
    QList<QPushButton *> m_buttons;
    QPointer<VLMInputView> m_input;
};
