// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show pane as the console sees it. The pane lives in a higher library; the console makes it with the
// maker of its panels (VLMConsolePanels::makeSlideShow). Without a maker the console shows no slides.

#include <QString>

class QWidget;

class ConsoleSlideShow {
public:
    virtual ~ConsoleSlideShow();
    [[nodiscard]] virtual QWidget *slideShowView() = 0;
    // The presenter's user id, after every change of the layout to slides.
    virtual void setCurrentSpeakID(const QString &speakID) = 0;
    virtual void stop() = 0;
};
