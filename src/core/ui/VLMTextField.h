// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A text field drawn on a rounded background of its own: `bgColor` (green 90, 185, 14 when none is set) with
// corner radius `bgRadius` (5 when below 1).

#include <QColor>
#include <QLineEdit>

class VLMTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VLMTextField(QWidget *parent = nullptr);

    [[nodiscard]] QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color);
    [[nodiscard]] int bgRadius() const { return m_bgRadius; }
    void setBgRadius(int radius);

    // The colour and radius the background is drawn with.
    [[nodiscard]] QColor effectiveBgColor() const;
    [[nodiscard]] int effectiveBgRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bgColor;
    int m_bgRadius = 0;
};
