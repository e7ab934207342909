// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The small "speaking" indicator of a tile: the images voice1, voice2 and voice3 in turn every 0.3 s, for the
// indicator's whole life (also while hidden). The timer is a child, so it stops with the indicator.

#include "core/ui/ImageView.h"

class QTimer;

class VLMVoiceView : public ImageView {
    Q_OBJECT
public:
    explicit VLMVoiceView(QWidget *parent = nullptr);

    void startAnimation();
    void timerAction();
    void endAnimation();

    // The number of the image shown next (1 to 3).
    [[nodiscard]] qint32 voice() const { return m_voice; }

private:
    qint32 m_voice = 1;
    QTimer *m_timer = nullptr;
};
