// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One tab of a horizontal tab strip: a borderless text button over a 2-point teal underline shown only while the
// tab is selected. A click only tells the owner the tab's index; the owner decides which tab is selected.

#include <QWidget>

class QPushButton;

class VLMTopMenuItemDelegate {
public:
    virtual ~VLMTopMenuItemDelegate() = default;
    virtual void selectMenuWithIndex(qint64 index) = 0;
};

class VLMTopMenuItem : public QWidget {
    Q_OBJECT
public:
    explicit VLMTopMenuItem(QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *button() const { return m_button; }
    [[nodiscard]] QWidget *lineView() const { return m_lineView; }

    [[nodiscard]] bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool flag);

    [[nodiscard]] qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

    [[nodiscard]] VLMTopMenuItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLMTopMenuItemDelegate *delegate) { m_delegate = delegate; }

    void btnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUI();

    QPushButton *m_button = nullptr;
    QWidget *m_lineView = nullptr;
    bool m_isSelect = false;
    qint64 m_index = 0;
    VLMTopMenuItemDelegate *m_delegate = nullptr;
};
