// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The slide show pane as the console sees it. The pane lives in a higher library; the composition root gives the
// console a maker for it. Without a maker the console shows no slides.

#include <QString>

#include <functional>

class QWidget;

class ConsoleSlideShow {
public:
    virtual ~ConsoleSlideShow();
    [[nodiscard]] virtual QWidget *slideShowView() = 0;
    // The presenter's user id, after every change of the layout to slides.
    virtual void setCurrentSpeakID(const QString &speakID) = 0;
    virtual void stop() = 0;

    // Makes a pane inside `console` for the open live and user.
    using Maker = std::function<ConsoleSlideShow *(QWidget *console)>;
    static void setMaker(Maker maker);
    [[nodiscard]] static const Maker &maker();
};
