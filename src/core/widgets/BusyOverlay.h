// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A spinner laid over a view while it loads. It animates only while shown.

#include <QWidget>

class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget *over);

    void showOver();
    void hideOverlay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};
