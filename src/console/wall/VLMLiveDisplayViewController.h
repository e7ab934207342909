// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The video wall: one tile per picture of the people on stage, the main tile, and the Equal, speaker and average
// layouts (VideoWallLayout). On the cloud path it is the cloud client's delegate: it enters the audio/video room,
// shows remote cameras and screen shares, takes the local user on and off stage, switches the microphone, the camera
// and screen sharing, and passes volumes, network quality and statistics to the tiles and the console.
//
// Tiles are kept in insertion order under the user id (camera) or the user id followed by "SubStream" (share).
// Everything runs on the main thread; the client's callbacks arrive there.

#include "console/wall/VLMVideoView.h"

#include "platform/av/CloudAvClient.h"
#include "platform/av/LegacyAvStack.h"
#include "signalling/hub/VLMRoomRequests.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "console/wall/VLMCaptureSourceWindowController.h"

class VLMLiveDisplayViewControllerDelegate {
public:
    virtual ~VLMLiveDisplayViewControllerDelegate();
    // The host's mute command turned the local microphone off (older path).
    virtual void closeMicrophone() = 0;
    // The host's command turned the local microphone on again (older path).
    virtual void openMicrophone() { }
    // The host's command turned the local camera off, or on again (older path).
    virtual void closeCamera() { }
    virtual void openCamera() { }
};

class VLMLiveDisplayViewController : public QWidget,
                                     public av::CloudAvClientDelegate,
                                     public VLMLiveDisplayReceiver,
                                     public VLMVideoViewDelegate,
                                     public av::LegacyRoomListener,
                                     public av::LegacyLocalVideoDelegate,
                                     public av::LegacyAudioDataDelegate {
    Q_OBJECT
public:
    // `client` is the shared cloud client (not owned; may be null when the live is on the older path).
    explicit VLMLiveDisplayViewController(av::CloudAvClient *client, QWidget *parent = nullptr);
    ~VLMLiveDisplayViewController() override;

    void setDelegate(VLMLiveDisplayViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The older stack for lives on its path (not owned; may be null).
    void setLegacyStack(av::LegacyAvStack *stack) { m_legacy = stack; }
    // The room of the console's live the wall and its tiles ask for their commands (none: nothing is sent).
    void setRoom(VLMRoomRequests *room) { m_room = room ? room : &VLMRoomRequests::none(); }

    // The start of the path, once the console has placed the wall: on the cloud path the room is entered.
    void viewDidLoad();

    // ---- layout ----
    void setLayout(qint64 layout);
    [[nodiscard]] qint64 layout() const { return m_layout; }
    // The user's layout choice on the bar: 1 speaker, 2 average.
    void setLayoutStatus(int status) { m_layoutStatus = status; }
    // The layout the wall shows while the room shows no slides: the bar's choice; before the first choice the
    // live's layout mode (1 or 2), else the speaker layout.
    [[nodiscard]] int layoutStatus() const;
    void updateLayout() override;
    void updateLayoutVideoFrame();

    // ---- tiles ----
    VLMVideoView *addVideoViewWithUserID(const QString &userId);
    VLMVideoView *addSubStreamViewWithjUserID(const QString &userId);
    void removeVideoShareViewFromUserID(const QString &userId);
    void removeVideoViewFromUserID(const QString &userId) override;
    [[nodiscard]] int getVideoCount() const { return int(m_allVideoViews.size()); }
    [[nodiscard]] VLMVideoView *videoView(const QString &key) const;
    [[nodiscard]] QStringList videoKeys() const;
    void updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &userId) override;
    void cellDoubleClickWithVideoView(VLMVideoView *view) override;

    // ---- cloud path ----
    void joinRoom();
    void addMicVideo(const QString &uasid);
    // The member's camera tile once more when the audio/video room still has its picture (a member whose room
    // connection dropped and came back).
    void showRemoteCameraIfAvailable(const QString &uasid);
    void upCameraVideo();
    void configVideo();
    // Leaves the stage; `done` learns whether the stage was left (the older stack answers later).
    void dowmCameraVideo(const std::function<void(bool left)> &done = {});
    void disabledMic();
    void enabledMic();
    void disabledCamera();
    void enabeldCamera();
    void openOrCloseScreenShare(bool open);
    void exitLive();
    void exitLiveWith(const std::function<void(bool)> &completion);

    [[nodiscard]] bool isEnterRoom() const { return m_isEnterRoom; }
    [[nodiscard]] QStringList cloudVideoArray() const { return m_cloudVideoArray; }
    [[nodiscard]] VLMCaptureSourceWindowController *captureSourceWindowController() const
    {
        return m_captureSourceWindowController;
    }
    // The room id the audio/video room is entered with: a positive 32-bit number, or none.
    [[nodiscard]] static std::optional<quint32> roomNumber(const QString &roomId);

    // ---- av::CloudAvClientDelegate ----
    void onEnterRoom(int result) override;
    void onError(int code, const QString &message) override;
    void onUserVideoAvailable(const QString &userId, bool available) override;
    void onUserSubStreamAvailable(const QString &userId, bool available) override;
    void onUserAudioAvailable(const QString &userId, bool available) override;
    void onUserVoiceVolume(const QList<av::VolumeInfo> &volumes, int totalVolume) override;
    void onNetworkQuality(const av::QualityInfo &local, const QList<av::QualityInfo> &remote) override;
    void onStatistics(const av::Statistics &statistics) override;

    // ---- older path (VLMLiveDisplayLegacy.cpp) ----
    void enterRoom();
    void createRoom();
    void joinLegacyRoom();
    void upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind);
    void dowmVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind);
    void upAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints);
    void downAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints);
    void setVideoBeautyChange(int level);
    void setVideoWhiteChange(int level);
    // The tiles of the older path in order; each carries its stream code.
    [[nodiscard]] QList<VLMVideoView *> videoArray() const;
    [[nodiscard]] bool hasPendingLegacyCalls() const;

    // ---- av::LegacyRoomListener, LegacyLocalVideoDelegate, LegacyAudioDataDelegate ----
    bool onEndpointsUpdateInfo(av::LegacyEvent event, const QList<av::LegacyEndpoint> &endpoints) override;
    void onFirstFrame(int width, int height, const QString &identifier, av::LegacySrcType srcType) override;
    void onLocalVideo(uchar *data, int size, int width, int height, int colorFormat) override;
    // On a thread of the stack: only posts to the main thread, at most one post pending.
    int onAudioData(const QByteArray &data, int type) override;

    // ---- VLMLiveDisplayReceiver ----
    void userJoinSocketRoom(const QString &uasid) override;
    [[nodiscard]] bool isJoinRoomSuccess() const override { return m_isJoinRoomSuccess; }
    void showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted) override;

    // ---- VLMVideoViewDelegate ----
    [[nodiscard]] qint64 wallLayout() const override { return m_layout; }
    [[nodiscard]] int wallLayoutStatus() const override { return layoutStatus(); }
    [[nodiscard]] QWidget *fullScreenHost() const override;

signals:
    // For the bottom bar and the side menu.
    void screenShareShown(bool sharing);
    void stageLeft();
    void statisticsReceived(const av::Statistics &statistics);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VLMRoomRequests *m_room = &VLMRoomRequests::none();
    [[nodiscard]] static QString ownUserId();
    [[nodiscard]] static bool cloudPath();
    void failEntering(int code, const QString &message);
    void showRemoteCamera(const QString &userId);
    [[nodiscard]] VLMVideoView *makeTile(bool isSubStream, const QString &userId);
    // Takes the tile under the key out of the wall; the first remaining tile becomes main when it was main.
    void takeTile(const QString &key);
    void sendLiveStatus();
    [[nodiscard]] bool legacyPath() const;
    [[nodiscard]] std::optional<int> legacyRoomNumber();
    [[nodiscard]] VLMVideoView *legacyTile(const QString &code, const QString &userId);
    void legacyFailed(const QString &text, const QString &module, int code, const QString &message);
    void upLegacyCamera();
    void downLegacyCamera(const std::function<void(bool)> &done);
    void detachLegacy();
    void initLive();
    void disabledMicLegacy();
    void enabledMicLegacy();
    void disabledCameraLegacy();
    void enabeldCameraLegacy();
    void hostSetCameraLegacy(bool on);
    void quitLegacyRoom(const std::function<void(bool)> &done);

    av::CloudAvClient *m_client = nullptr;
    VLMLiveDisplayViewControllerDelegate *m_delegate = nullptr;
    qint64 m_layout = 0;
    int m_layoutStatus = 0; // none chosen on the bar yet
    std::vector<std::pair<QString, VLMVideoView *>> m_allVideoViews;
    QStringList m_cloudVideoArray;
    QSet<QString> m_remoteVideo; // members whose camera the audio/video room reports
    bool m_isEnterRoom = false;
    bool m_entering = false;
    bool m_isClientDelegate = false;
    bool m_micOn = false;
    bool m_cameraOn = false;
    QPointer<VLMCaptureSourceWindowController> m_captureSourceWindowController;

    av::LegacyAvStack *m_legacy = nullptr;
    bool m_legacyStarted = false;
    bool m_isJoinRoomSuccess = false;
    // The delayed entry after the host arrives and the delayed live status after going on stage.
    QTimer *m_enterTimer = nullptr;
    QTimer *m_liveStatusTimer = nullptr;
    std::atomic<bool> m_volumePending{false};
};
