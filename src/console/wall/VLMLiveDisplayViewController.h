// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The video wall: shows the tiles of its session (WallSession: CloudWallSession on the cloud path, LegacyWallSession
// on the older stack's) and lays them out with VideoWallLayout. The session owns the tiles' state and the engine's
// callbacks; the wall makes one VLMVideoView per tile, passes the session's updates to it, and forwards the
// console's, the hub's and the bar's calls to the session. The path is known when the wall starts (viewDidLoad);
// before that the wall behaves as on the cloud path.

#include "console/wall/VLMCaptureSourceWindowController.h"
#include "console/wall/VLMVideoView.h"
#include "console/wall/WallSession.h"

#include "platform/av/CloudAvClient.h"
#include "platform/av/LegacyAvStack.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class VLMLiveDisplayViewController : public QWidget,
                                     public VLMLiveDisplayReceiver,
                                     public VLMVideoViewDelegate,
                                     private WallSessionView {
    Q_OBJECT
public:
    // `client` is the shared cloud client (not owned; may be null when the live is on the older path). The live and
    // the session are the console's and outlive the wall.
    VLMLiveDisplayViewController(av::CloudAvClient *client, LiveContext &live, UserSession &session,
                                 QWidget *parent = nullptr);
    ~VLMLiveDisplayViewController() override;

    void setDelegate(VLMLiveDisplayViewControllerDelegate *delegate);
    // The older stack for lives on its path (not owned; may be null).
    void setLegacyStack(av::LegacyAvStack *stack) { m_legacy = stack; }
    // The room of the console's live the wall and its tiles ask for their commands (none: nothing is sent).
    void setRoom(VLMRoomRequests *room);
    // Whom the room lets on the wall (WallSession::setStagePolicy).
    void setStagePolicy(WallSession::StagePolicy policy) { m_session->setStagePolicy(std::move(policy)); }

    // The start of the path, once the console has placed the wall: the path's session starts.
    void viewDidLoad();
    [[nodiscard]] WallSession *session() const { return m_session.get(); }

    // ---- layout ----
    void setLayout(RoomLayout layout) { m_session->setLayout(layout); }
    [[nodiscard]] RoomLayout layout() const { return m_session->layout(); }
    void setLayoutStatus(TileLayout status) { m_session->setLayoutStatus(status); }
    [[nodiscard]] TileLayout layoutStatus() const { return m_session->layoutStatus(); }
    void updateLayout() override { updateLayoutVideoFrame(); }
    void updateLayoutVideoFrame();

    // ---- tiles ----
    VLMVideoView *addVideoViewWithUserID(const QString &userId);
    VLMVideoView *addSubStreamViewWithjUserID(const QString &userId);
    void removeVideoShareViewFromUserID(const QString &userId) { m_session->removeShareTile(userId); }
    void removeVideoViewFromUserID(const QString &userId) override { m_session->removeUserTiles(userId); }
    [[nodiscard]] int getVideoCount() const { return m_session->count(); }
    [[nodiscard]] VLMVideoView *videoView(const QString &key) const { return m_tiles.value(key); }
    [[nodiscard]] QStringList videoKeys() const { return m_session->keys(); }
    // The tiles of the older path in order; each carries its stream code.
    [[nodiscard]] QList<VLMVideoView *> videoArray() const;
    void updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &userId) override
    {
        m_session->updataUserDeviceInfoWith(deviceInfo, userId);
    }
    void cellDoubleClickWithVideoView(VLMVideoView *view) override;

    // ---- the stage, microphone, camera, screen ----
    void upCameraVideo() { m_session->upCameraVideo(); }
    // Leaves the stage; `done` learns whether the stage was left (the older stack answers later).
    void dowmCameraVideo(const std::function<void(bool left)> &done = {}) { m_session->dowmCameraVideo(done); }
    void disabledMic() { m_session->disabledMic(); }
    void enabledMic() { m_session->enabledMic(); }
    void disabledCamera() { m_session->disabledCamera(); }
    void enabeldCamera() { m_session->enabeldCamera(); }
    // Cloud path: the picker starts sharing, or sharing ends.
    void openOrCloseScreenShare(bool open) { m_session->openOrCloseScreenShare(open); }
    void setVideoBeautyChange(int level);
    void setVideoWhiteChange(int level);
    void exitLive();
    void exitLiveWith(const std::function<void(bool)> &completion);

    // ---- cloud path ----
    void showRemoteCameraIfAvailable(const QString &uasid) { m_session->showRemoteCameraIfAvailable(uasid); }
    void applyStageRuleTo(const QString &uasid) { m_session->applyStageRuleTo(uasid); }
    [[nodiscard]] bool isEnterRoom() const { return m_session->isEnterRoom(); }
    // The notice shown while the connection with the audio/video room is lost.
    static const QString kMediaConnectionLostText;
    [[nodiscard]] VLMCaptureSourceWindowController *captureSourceWindowController() const
    {
        return m_captureSourceWindowController;
    }
    [[nodiscard]] static std::optional<quint32> roomNumber(const QString &roomId)
    {
        return WallSession::roomNumber(roomId);
    }

    // ---- older path ----
    void enterRoom() { m_session->enterRoom(); }
    void upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
    {
        m_session->upVideoFromIDs(endpoints, kind);
    }
    [[nodiscard]] bool hasPendingLegacyCalls() const { return m_session->hasPendingCalls(); }

    // ---- VLMLiveDisplayReceiver ----
    void userJoinSocketRoom(const QString &uasid) override { m_session->userJoinSocketRoom(uasid); }
    [[nodiscard]] bool isJoinRoomSuccess() const override { return m_session->isJoinRoomSuccess(); }
    void showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted) override
    {
        m_session->showStageTileWithUserID(uasid, cameraClosed, muted);
    }

    // ---- VLMVideoViewDelegate ----
    [[nodiscard]] RoomLayout wallLayout() const override { return layout(); }
    [[nodiscard]] TileLayout wallLayoutStatus() const override { return layoutStatus(); }
    [[nodiscard]] QWidget *fullScreenHost() const override;

signals:
    // For the bottom bar and the side menu.
    void screenShareShown(bool sharing);
    void stageLeft();
    void statisticsReceived(const av::Statistics &statistics);
    void mediaConnectionLostChanged(bool lost);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- WallSessionView ----
    void tileAdded(const WallTile &tile) override;
    void tileRemoved(const QString &key) override;
    void layoutTiles() override { updateLayoutVideoFrame(); }
    [[nodiscard]] QWidget *tileContent(const QString &key) const override;
    void setTileVoice(const QString &key, int level) override;
    void setTileNet(const QString &key, long quality) override;
    void setTileVideoOn(const QString &key, bool on) override;
    void setTileDeviceInfo(const QString &key, const QJsonObject &deviceInfo) override;
    void setTileMute(const QString &key, bool shown) override;
    void setTileCameraCover(const QString &key, bool shown) override;
    void setTileRenderView(const QString &key, QWidget *renderView) override;
    [[nodiscard]] bool tileRenderViewShown(const QString &key) const override;
    void dropTileRenderView(const QString &key) override;
    [[nodiscard]] QWidget *renderViewParent() override { return this; }
    void showProgress() override;
    void dismissProgress() override;
    void showMediaConnectionLost(bool lost) override;
    [[nodiscard]] QObject *sheetWindow() const override { return window(); }
    void pickScreenSource(std::function<void(const std::optional<av::ScreenCaptureSource> &)> chosen) override;

    void useSession(std::unique_ptr<WallSession> session);
    void closePicker();

    LiveContext &m_live;
    UserSession &m_userSession;
    av::CloudAvClient *m_client = nullptr;
    av::LegacyAvStack *m_legacy = nullptr;
    VLMLiveDisplayViewControllerDelegate *m_delegate = nullptr;
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    std::unique_ptr<WallSession> m_session;
    QHash<QString, VLMVideoView *> m_tiles;
    QPointer<VLMCaptureSourceWindowController> m_captureSourceWindowController;
};
