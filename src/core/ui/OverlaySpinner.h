// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The spinning progress indicator of the overlays: twelve spokes whose brightness turns round while animating.

#include <QColor>
#include <QTimer>
#include <QWidget>

class OverlaySpinner : public QWidget {
    Q_OBJECT
public:
    explicit OverlaySpinner(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    [[nodiscard]] bool isAnimating() const { return m_timer.isActive(); }
    void setColor(const QColor &color);

    [[nodiscard]] QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    QColor m_color{Qt::white};
    int m_step = 0;
};
