// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The bar above the live lists of both list windows: a live-number field ("请输入直播号"), "进入" and "刷新".
// "进入" and Return (or Enter) in the field ask to enter the typed live; "刷新" asks to reload the shown list.

#include <QWidget>

class QLineEdit;
class QPushButton;

class VLMLiveSearchBar : public QWidget {
    Q_OBJECT
public:
    enum class Field {
        Text, // any text
        Digits // decimal digits only (QDNumberField)
    };

    explicit VLMLiveSearchBar(Field field, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *enterButton() const { return m_enter; }
    [[nodiscard]] QPushButton *refreshButton() const { return m_refresh; }

signals:
    void enterRequested(const QString &text);
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_refresh = nullptr;
};
