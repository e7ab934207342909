// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/ConsolePanels.h"

#include "content/slides/VLMSlideListViewController.h"
#include "content/slides/VLMSlideShowViewController.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "interaction/gifts/VLMGiftViews.h"
#include "interaction/sharing/VLMLiveShareViewController.h"
#include "interaction/surveys/VLMSurveyListController.h"

#include "core/session/PZSingleton.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

namespace ConsolePanels {

namespace {

std::function<void(QMenu *)> statusItemMenu(std::function<QSystemTrayIcon *()> barItem)
{
    // The item's own menu comes back when the bar's menu goes.
    auto before = std::make_shared<QPointer<QMenu>>();
    return [barItem = std::move(barItem), before](QMenu *menu) {
        QSystemTrayIcon *item = barItem ? barItem() : nullptr;
        if (!item)
            return;
        if (menu) {
            if (!*before)
                *before = item->contextMenu();
            item->setContextMenu(menu);
        } else {
            item->setContextMenu(*before);
            *before = nullptr;
        }
    };
}

} // namespace

VLMConsolePanels make(UserSession &session, VLMGiftPayments &giftPayments, std::function<QSystemTrayIcon *()> barItem)
{
    VLMConsolePanels panels;
    panels.makeSlideList = [&session](QWidget *console, VLMSocketManage &hub, LiveContext &live) -> QWidget * {
        auto *list = new VLMSlideListViewController(console);
        list->setRoom(&hub);
        list->setLive(&live);
        hub.setSlideListReceiver(list);
        if (const auto &user = session.usermodel())
            list->setSelfUserModel(*user);
        if (const auto &detail = live.liveInfo()) {
            list->setLiveInfo(*detail);
            list->setLiveID(detail->video._id);
        }
        list->setLayout(hub.currentLayout());
        return list;
    };
    panels.setSlideListLayout = [](QWidget *slideList, RoomLayout layout) {
        if (auto *list = qobject_cast<VLMSlideListViewController *>(slideList))
            list->setLayout(layout);
    };
    panels.makeSlideShow = [&session](QWidget *console, VLMSocketManage &hub, LiveContext &live) {
        return VLMSlideShowViewController::makeForConsole(console, hub, live, session);
    };
    panels.makeGiftView = [&session, &giftPayments](QWidget *console, VLMSocketManage &hub,
                                                    const LiveContext &live) -> QWidget * {
        auto *panel = new VLMGiftView(session, live, giftPayments, console);
        panel->setRoom(&hub);
        return panel;
    };
    panels.makeTipPanel = [&session](QWidget *console) -> QWidget * {
        return new VLMDaShangViewController(session, console);
    };
    panels.showTipPanel = [](QWidget *panel, const QString &liveID) {
        if (auto *tip = qobject_cast<VLMDaShangViewController *>(panel))
            tip->setLiveID(liveID);
    };
    panels.showSurveyList = [&session](QWidget *console, VLMSocketManage &hub, const LiveContext &live) {
        VLMSurveyListController::addSurveyList(console, hub, session, live);
    };
    panels.showShareSheet = [](QWidget *console, const LiveDetailModel &live) {
        VLMLiveShareViewController::present(console, live);
    };
    panels.setStatusItemMenu = statusItemMenu(std::move(barItem));
    return panels;
}

} // namespace ConsolePanels
