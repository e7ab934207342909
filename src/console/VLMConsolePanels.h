// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The panels of the live console that live in higher libraries (materials, slide show, gift and tip panels, survey
// list, share sheet) and the status-bar item the application owns. The composition root provides them; a missing
// one makes its button or menu item do nothing. This is the console's one way to reach them. The makers get the room
// hub of the console's live: they register the panel's receiver with it and hand it to the panel for its requests.
// The gift panel and the survey list are handed the console's live context, which outlives them (they are the
// console's children).

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"

#include <functional>

class ConsoleSlideShow;
class LiveContext;
class QMenu;
class QWidget;
class VLMSocketManage;

struct VLMConsolePanels {
    // Made once per console for its live, placed by the console in its list column.
    std::function<QWidget *(QWidget *console, VLMSocketManage &hub, LiveContext &live)> makeSlideList;
    // The room layout for a slide list made above, at every change of the layout.
    std::function<void(QWidget *slideList, RoomLayout layout)> setSlideListLayout;
    // Made inside the console for its live and the user when the room layout turns to slides; dropped when it turns
    // back.
    std::function<ConsoleSlideShow *(QWidget *console, VLMSocketManage &hub, LiveContext &live)> makeSlideShow;
    // Made once per console, laid over the whole console, hidden until the gift button shows it.
    std::function<QWidget *(QWidget *console, VLMSocketManage &hub, const LiveContext &live)> makeGiftView;
    // Made on the first tip press and kept; given the live id before each showing; laid over the whole console.
    std::function<QWidget *(QWidget *console)> makeTipPanel;
    std::function<void(QWidget *panel, const QString &liveID)> showTipPanel;
    std::function<void(QWidget *console, VLMSocketManage &hub, const LiveContext &live)> showSurveyList;
    std::function<void(QWidget *console, const LiveDetailModel &live)> showShareSheet;
    // Puts the bottom bar's "停止屏幕共享" menu on the status-bar item while the older path shares the screen, and
    // takes it off again (nullptr).
    std::function<void(QMenu *menu)> setStatusItemMenu;
};
