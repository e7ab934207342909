// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Base of the overlays laid over a view: covers the whole parent, stays on top of its siblings and follows the
// parent's size. As a child widget it is destroyed with its parent, so it never outlives the window it covers.

#include <QWidget>

class OverlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWidget(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
