// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The password entry of a protected live, laid over a whole view. "确定" with an empty entry is refused with the
// error overlay "请输入密码" and the entry stays; with a password it hands it on and removes itself. A press on the
// cover around the box closes the entry without an answer.

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

class VLMInputView : public QWidget {
    Q_OBJECT
public:
    // `result` runs once: with the typed password, or with nothing when the entry was closed without one.
    using Result = std::function<void(std::optional<QString> password)>;

    // Covers `over` whole and shows itself.
    VLMInputView(QWidget *over, Result result);
    ~VLMInputView() override;

    [[nodiscard]] QLineEdit *passwordField() const { return m_field; }
    void okBtnClick();
    // The press on the cover.
    void backgroundClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void answer(std::optional<QString> password);

    QWidget *m_box = nullptr;
    QLineEdit *m_field = nullptr;
    Result m_result;
};
