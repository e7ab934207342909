// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The panels of the live console that live in higher libraries (materials, gift and tip panels, survey list,
// share sheet). The composition root provides them; a missing one makes its button or menu
// item do nothing.

#include "core/models/ReplyModels.h"

#include <functional>

class QWidget;

struct VLMConsolePanels {
    // Made once per console, placed by the console in its list column.
    std::function<QWidget *(QWidget *console)> makeSlideList;
    // The room layout (0 video wall, 1 slides) for a slide list made above, at every change of the layout.
    std::function<void(QWidget *slideList, int layout)> setSlideListLayout;
    // Made once per console, laid over the whole console, hidden until the gift button shows it.
    std::function<QWidget *(QWidget *console)> makeGiftView;
    // Made on the first tip press and kept; given the live id before each showing; laid over the whole console.
    std::function<QWidget *(QWidget *console)> makeTipPanel;
    std::function<void(QWidget *panel, const QString &liveID)> showTipPanel;
    std::function<void(QWidget *console)> showSurveyList;
    std::function<void(QWidget *console, const LiveDetailModel &live)> showShareSheet;
};
