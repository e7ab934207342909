// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live console: the content of the live window. Given a live id it runs the start sequence (detail, media
// signature, the audio/video path, roles, devices, side menu and chat pane, room connection). It owns the room hub of
// its live (made and destroyed with it) and hands it to the panels it makes. While it exists it is the session's
// mainVideoViewVC and the room hub's delegate. Panels are placed against its view:
//   side menu     left 0, width menuWidth (65), full height
//   list column   left 65, width chatWidth (250), top 0 to 250 above the bottom (online list or slide list)
//   chat pane     left 65, width 250, the bottom 250
//   video wall    from 315 to the right edge, 40 above the bottom (bottom bar below it)

#include "console/start/ConsoleStartSequence.h"

#include "console/ConsoleSlideShow.h"
#include "console/VLMConsoleCheckIn.h"
#include "console/VLMConsolePanels.h"
#include "console/WindowRoom.h"
#include "console/bar/LiveBottomToolsViewController.h"
#include "console/menu/VLMMenuViewController.h"
#include "console/online/VLMOnlineUserViewController.h"
#include "console/settings/VLMVideoSetingWindowController.h"
#include "console/stage/VLMOnlineUserListModel.h"
#include "console/stage/VLMStageController.h"
#include "core/session/LiveConsole.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/session/VLMGiftPlayerReceiver.h"
#include "core/session/VLMSurveyChangeReceiver.h"
#include "signalling/hub/VLMSocketManageDelegate.h"

#include <QPointer>
#include <QWidget>

#include "console/chat/VLMChatViewController.h"
#include "console/wall/VLMLiveDisplayViewController.h"

#include <functional>
#include <memory>

#include <QLabel>

class UserSession;

namespace av {
class CloudAvClient;
class LegacyAvStack;
} // namespace av

class VLMMainViewControllerDelegate {
public:
    virtual ~VLMMainViewControllerDelegate();
    virtual void liveWindowDidclose() = 0;
};

class VLMMainViewController : public QWidget,
                              public ConsoleStartHost,
                              public VLMSocketManageDelegate,
                              public VLMMenuViewControllerDelegate,
                              public VLMLiveDisplayViewControllerDelegate,
                              public LiveBottomToolsViewControllerDelegate,
                              public VLMVideoSetingWindowControllerDelegate,
                              public LiveConsole {
    Q_OBJECT
public:
    // `session` is the signed-in user's (outliving the console); `legacy` is the older audio/video stack for lives on
    // its path (not owned; may be null).
    VLMMainViewController(UserSession &session, av::LegacyAvStack *legacy, QWidget *parent = nullptr);
    ~VLMMainViewController() override;

    // Stores the id in the live's context and, when it is not empty, starts the start sequence.
    void setLiveID(const QString &liveID);
    [[nodiscard]] QString liveID() const { return m_live.currentLiveID(); }

    void setDelegate(VLMMainViewControllerDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] VLMMainViewControllerDelegate *delegate() const { return m_delegate; }

    [[nodiscard]] int menuWidth() const { return m_menuWidth; }
    [[nodiscard]] int chatWidth() const { return m_chatWidth; }
    [[nodiscard]] VLMMenuViewController *menuVC() const { return m_menuVC; }
    [[nodiscard]] VLMChatViewController *chatVC() const { return m_chatVC; }
    [[nodiscard]] ConsoleStartSequence &startSequence() { return *m_start; }
    // The room's members and their stage states, for the whole live (the room hub fills it).
    [[nodiscard]] VLMOnlineUserListModel *onlineUsers() const { return m_onlineUsers; }
    [[nodiscard]] std::optional<QList<VLMOnlineUserModel>> onlineMembers() const override;
    // The room lets the member's pictures on the wall: a host, compere or speaker of the live, or a member on stage.
    [[nodiscard]] bool mayBeOnWall(const QString &userId) const;
    [[nodiscard]] QWidget *consoleView() override { return this; }
    // The online list in the list column, made the first time it is shown; null before.
    [[nodiscard]] VLMOnlineUserViewController *onlineVC() const { return m_onlineVC; }
    void showOnlineList();
    // The stage handshake of this client.
    [[nodiscard]] VLMStageController *stageController() const { return m_stage; }

    // The shared cloud audio/video client for lives on the cloud path (not owned; may be null).
    void setCloudClient(av::CloudAvClient *client) { m_cloudClient = client; }
    [[nodiscard]] VLMLiveDisplayViewController *displayVC() const { return m_displayVC; }
    [[nodiscard]] QLabel *waterImageView() const { return m_waterImageView; }
    [[nodiscard]] LiveBottomToolsViewController *liveBottomToolsVC() const { return m_liveBottomToolsVC; }
    // The panels of the higher libraries and the status-bar item (see VLMConsolePanels).
    void setPanels(const VLMConsolePanels &panels);
    [[nodiscard]] QWidget *slideListVC() const { return m_slideListVC; }
    [[nodiscard]] QWidget *giftView() const { return m_giftView; }
    [[nodiscard]] QWidget *dsvc() const { return m_dsvc; }
    // The slide show while the room layout is slides (none otherwise).
    [[nodiscard]] ConsoleSlideShow *slideShowVC() const { return m_slideShowView ? m_slideShowVC : nullptr; }

    // Leaves the live and closes the window: the video wall leaves the audio/video room first.
    void closeLive() override;
    // The same when the application quits; completion(true) runs once the wall has left the room, at once when
    // there is no wall.
    void closeLiveWith(std::function<void(bool)> completion);

    // ---- room hub ----
    // The room hub of this console's live, made and destroyed with the console.
    [[nodiscard]] VLMSocketManage &hub() { return m_room->hub(); }
    void socketConnectSuccess() override;
    void socketJoinRoomSuccess() override;
    // The check-in form of the live (shown over the console after a join when the live asks for it).
    [[nodiscard]] VLMConsoleCheckIn *checkIn() const { return m_checkIn; }
    void layoutDidChange(RoomLayout layout) override;
    void VLMSocketExitLive() override;
    // ---- bottom bar ----
    // The layout button: the tile layout chosen.
    void clickUpdataLayoutBtnWithStatus(TileLayout status) override;
    void clickGiftBtn() override;
    void clickSurveyBtn() override;
    void clickSharedBtn(const LiveDetailModel &live) override;
    void clickDaShangBtn(const QString &liveID) override;
    // ---- side menu ----
    void didSelectedWithModel(const VLMMenuCellModel &model) override;
    // The wall: the host turned the local microphone or camera off, or on again.
    void closeMicrophone() override;
    void openMicrophone() override;
    void closeCamera() override;
    void openCamera() override;
    [[nodiscard]] bool hasLeft() const override { return m_left; }
    // The live this console runs: its id, detail, the user's roles in it and its media signature. It is the open
    // live's context (PZSingleton::live) from the console's making until it leaves.
    [[nodiscard]] LiveContext &liveContext() { return m_live; }
    // Leaves the live once: the room connection closes and the session forgets this console. The window stays.
    void leaveLive();

    // ---- settings window ----
    // Makes the settings window on the first call and shows it again on later ones, also after it was closed; the
    // live's closing closes and drops it.
    void showVideoSetingWindow();
    // Whether the local user sends sound and picture: the host always, anyone else while on the stage.
    [[nodiscard]] bool ownOnStage() const;
    [[nodiscard]] VLMVideoSetingWindowController *videoSetingWindowC() const { return m_videoSetingWindowC; }
    // The older path's filter levels from the settings window, on to the video wall.
    void setingBeautyValueChange(int level) override;
    void setingWhiteValueChange(int level) override;

    // The survey list shown over the console (none when none is shown); it gets the room's survey changes.
    void setSurveyList(QWidget *list, VLMSurveyChangeReceiver *receiver) override;
    void socketSurveyChangeWith(const QJsonArray &items) override;

    // The gift player over the console (an object living no longer than the console); gifts are dropped without one.
    void setGiftPlayer(QObject *player, VLMGiftPlayerReceiver *receiver) override;
    void VLMSocketShowGift(const QJsonObject &gift) override;

    // ---- ConsoleStartHost ----
    void showProgress(const QString &text) override;
    void dismissProgress() override;
    void showAlert(const QString &text) override;
    void setWindowTitle(const QString &title) override;
    void initMenuViewController() override;
    void initChatViewController() override;
    void connectRoom() override;
    void becomeHubDelegate() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanels();
    void stopGifts();
    void addBottomBar();
    void showInListColumn(QWidget *panel, QWidget *other);
    // Raises the panel as far as a shown check-in form or survey list lets it.
    void raiseBelowSheets(QWidget *panel);
    void dropSlideShow();

    UserSession &m_session;
    // Declared before what is handed it: the start sequence and the room hub.
    LiveContext m_live;
    ConsoleStartSequence *m_start = nullptr;
    std::unique_ptr<WindowRoom> m_room;
    VLMOnlineUserListModel *m_onlineUsers = nullptr;
    VLMStageController *m_stage = nullptr;
    VLMMainViewControllerDelegate *m_delegate = nullptr;
    int m_menuWidth = 65;
    int m_chatWidth = 250;
    QPointer<VLMMenuViewController> m_menuVC;
    QPointer<VLMChatViewController> m_chatVC;
    QPointer<VLMOnlineUserViewController> m_onlineVC;
    QPointer<VLMLiveDisplayViewController> m_displayVC;
    QPointer<QLabel> m_waterImageView;
    QPointer<LiveBottomToolsViewController> m_liveBottomToolsVC;
    QPointer<QWidget> m_slideListVC;
    QPointer<QWidget> m_giftView;
    QPointer<QWidget> m_dsvc;
    VLMConsolePanels m_panels;
    ConsoleSlideShow *m_slideShowVC = nullptr;
    QPointer<QWidget> m_slideShowView;
    av::CloudAvClient *m_cloudClient = nullptr;
    av::LegacyAvStack *m_legacy = nullptr;
    QPointer<VLMVideoSetingWindowController> m_videoSetingWindowC;
    bool m_left = false;
    QPointer<QWidget> m_surveyListView;
    VLMSurveyChangeReceiver *m_surveyList = nullptr;
    QPointer<QObject> m_giftPlayerObject;
    VLMGiftPlayerReceiver *m_giftPlayer = nullptr;
    VLMConsoleCheckIn *m_checkIn = new VLMConsoleCheckIn(this);
};
