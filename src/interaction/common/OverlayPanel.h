// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// An overlay laid over the whole of its parent (the live console): black at 0.9 opacity, with a white panel in the
// middle that holds the content. It follows the parent's size.

#include <QWidget>

class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget *parent);

    [[nodiscard]] QWidget *bjView() const { return m_panel; }
    // Takes the overlay off its parent and frees it later, on the main queue.
    void removeFromParent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
};
