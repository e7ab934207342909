// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The bottom tool bar of the live console: share the live, tip, gift, hand, microphone, camera, surveys, the layout
// choice, screen sharing and the end of one's own stage time. Its stage-related buttons follow the local user's
// stage state ("UserStatusChange"); media actions go to the video wall on the cloud path and to the older stack on
// the legacy path. Main thread only.

#include "core/models/ReplyModels.h"
#include "core/models/RoomLayout.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QTimer;
class VLMLiveDisplayViewController;

namespace av {
class LegacyAvStack;
}

class LiveBottomToolsViewControllerDelegate {
public:
    virtual ~LiveBottomToolsViewControllerDelegate();
    virtual void clickGiftBtn() { }
    virtual void clickUpdataLayoutBtnWithStatus(TileLayout status) { Q_UNUSED(status) }
    virtual void clickSurveyBtn() { }
    // The share sheet and the tip panel live in higher libraries: the console hands the press on.
    virtual void clickSharedBtn(const LiveDetailModel &live) { Q_UNUSED(live) }
    virtual void clickDaShangBtn(const QString &liveID) { Q_UNUSED(liveID) }
};

class LiveBottomToolsViewController : public QWidget {
    Q_OBJECT
public:
    // The narrowest bar that still holds the buttons that never give way: microphone, camera, survey and
    // "结束互动".
    static constexpr int kLeastWidth = 250;

    // The live and the session are the console's and outlive the bar.
    LiveBottomToolsViewController(LiveContext &live, UserSession &session, QWidget *parent = nullptr);
    ~LiveBottomToolsViewController() override;

    // Puts the bar's menu on the status-bar item while the legacy path shares the screen (nullptr: none). The
    // console passes on the one its panels give.
    void setStatusItemMenu(std::function<void(QMenu *menu)> show) { m_showStatusItemMenu = std::move(show); }

    void setLiveInfo(const LiveDetailModel &live) { m_liveInfo = live; }
    // Builds the buttons for the live given (after setLiveInfo).
    void viewDidLoad();
    void setDelegate(LiveBottomToolsViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The wall and the older stack the buttons drive (not owned; either may be null).
    void setDisplayVC(VLMLiveDisplayViewController *wall);
    void setLegacyStack(av::LegacyAvStack *stack) { m_legacy = stack; }
    // The room of the console's live this panel asks for its commands (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    // The tile layout chosen on the bar; before the first choice the live's layout mode (none when it names none).
    [[nodiscard]] std::optional<TileLayout> layoutStatus() const;
    [[nodiscard]] bool isMicClose() const { return m_isMicClose; }
    [[nodiscard]] bool isCameraClose() const { return m_isCameraClose; }
    [[nodiscard]] bool isScreenShare() const { return m_isScreenShare; }

    [[nodiscard]] QPushButton *updataLayoutBtn() const { return m_updataLayoutBtn; }
    // The console dims the layout button while the wall shows slides.
    void setLayoutUsable(bool usable);
    void closeMicrophone();
    // The host's command turned the local microphone on again: the button shows it on; on the cloud path the room
    // hears the new state, as after a press.
    void openMicrophone();
    // The host's command turned the local camera off or on: the button shows it; on the cloud path the flag follows
    // and the room hears the new state.
    void closeCamera();
    void openCamera();
    void openScreenShare();
    void closeScreenShare();
    void downLoadVideo();
    void stopDesktop();
    void userStatusChnange(const VLMOnlineUserModel &member);

    // ---- presses ----
    void btn_sharedClick();
    void btn_daShangClick();
    void btn_giftSharedClick();
    void btn_upHandClick();
    void btn_micClick();
    void btn_cameraClick();
    void btn_surveyClick();
    void btn_UpdataLayoutClick();
    void btn_desktopSharedClick();
    void cancelHoldMicBtnClick();
    // What the end-interaction confirmation runs on "确定".
    void endInteraction();

    // ---- buttons (for the console and tests) ----
    [[nodiscard]] QPushButton *btn_shared() const { return m_btn_shared; }
    [[nodiscard]] QPushButton *btn_daShang() const { return m_btn_daShang; }
    [[nodiscard]] QPushButton *btn_gift() const { return m_btn_gift; }
    [[nodiscard]] QPushButton *btn_upHand() const { return m_btn_upHand; }
    [[nodiscard]] QPushButton *btn_mic() const { return m_btn_mic; }
    [[nodiscard]] QPushButton *btn_camera() const { return m_btn_camera; }
    [[nodiscard]] QPushButton *btn_survey() const { return m_btn_survey; }
    [[nodiscard]] QPushButton *btn_desktopShared() const { return m_btn_desktopShared; }
    [[nodiscard]] QPushButton *cancelHoldMic() const { return m_cancelHoldMic; }
    [[nodiscard]] QMenu *statusMenu() const { return m_statusMenu; }
    // The image a button shows ("" for none).
    [[nodiscard]] static QString imageOf(const QPushButton *button);

signals:
    // The member ended its own stage time and the wall has left the stage: the side menu is rebuilt.
    void stageEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    void creatUI();
    void placeButtons();
    [[nodiscard]] int endTitleWidth() const;
    // Whether the member's role and stage state call for the button; the row may still leave it out when short.
    void setWanted(QPushButton *button, bool wanted);
    void setImage(QPushButton *button, const QString &name);
    void showTip(QPushButton *button);
    // Disables the button; its tooltip says why.
    void dim(QPushButton *button, const QString &why);
    void showLayoutImage();
    [[nodiscard]] bool cloudPath() const;
    [[nodiscard]] QString ownUserId() const;
    [[nodiscard]] QWidget *sheetWindow() const;
    void showFailure(const QString &step, int code, const QString &message);
    void cloudDevicePress(bool camera);
    void legacyDevice(bool camera);
    void hostSetCamera(bool on);
    void startLegacyShare();
    void addStatusBarMenu();
    void removeStatusBarMenu();
    void bringWindowsToFront();

    LiveContext &m_live;
    UserSession &m_session;
    LiveDetailModel m_liveInfo;
    LiveBottomToolsViewControllerDelegate *m_delegate = nullptr;
    QPointer<VLMLiveDisplayViewController> m_wall;
    av::LegacyAvStack *m_legacy = nullptr;
    std::optional<TileLayout> m_layoutStatus; // none chosen yet
    bool m_isMicClose = false;
    bool m_isCameraClose = false;
    bool m_isScreenShare = false;
    QTimer *m_micTimer = nullptr;
    QTimer *m_cameraTimer = nullptr;
    QMenu *m_statusMenu = nullptr;
    bool m_built = false;
    std::function<void(QMenu *menu)> m_showStatusItemMenu;

    QPushButton *m_btn_shared = nullptr;
    QPushButton *m_btn_daShang = nullptr;
    QPushButton *m_btn_gift = nullptr;
    QPushButton *m_btn_upHand = nullptr;
    QPushButton *m_btn_mic = nullptr;
    QPushButton *m_btn_camera = nullptr;
    QPushButton *m_btn_survey = nullptr;
    QPushButton *m_updataLayoutBtn = nullptr;
    QPushButton *m_btn_desktopShared = nullptr;
    QPushButton *m_cancelHoldMic = nullptr;
};
