// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The wall's session on the older interactive-live stack, free of widgets: the host creates the room and guests join
// it (entered again 6 s after the host arrives when the host was absent), stream events become tiles keyed by stream
// code, the stage is a chain of role, camera and microphone steps, and the audio-data hook only posts to the main
// thread. It is the stack's room listener, local-video delegate and audio-data delegate.

#include "console/wall/WallSession.h"

#include "platform/av/LegacyAvStack.h"

#include <atomic>

class QTimer;

class LegacyWallSession : public WallSession,
                          public av::LegacyRoomListener,
                          public av::LegacyLocalVideoDelegate,
                          public av::LegacyAudioDataDelegate {
    Q_OBJECT
public:
    // `stack` is the console's older stack (not owned, outlives the session); `delegate` may be null.
    LegacyWallSession(av::LegacyAvStack &stack, VLMLiveDisplayViewControllerDelegate *delegate, WallSessionView &view,
                      LiveContext &live, UserSession &session, QObject *parent = nullptr);
    ~LegacyWallSession() override;

    [[nodiscard]] bool isLegacy() const override { return true; }
    void setDelegate(VLMLiveDisplayViewControllerDelegate *delegate) override { m_delegate = delegate; }

    // Hooks the stack and creates or joins the room.
    void start() override;
    void enterRoom() override;
    void createRoom();
    void joinRoom();
    void userJoinSocketRoom(const QString &uasid) override;
    [[nodiscard]] bool isJoinRoomSuccess() const override { return m_isJoinRoomSuccess; }
    void showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted) override;
    void upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind) override;
    void dowmVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind);
    void upAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints);
    void downAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints);

    void upCameraVideo() override;
    void dowmCameraVideo(const std::function<void(bool left)> &done) override;
    void disabledMic() override;
    void enabledMic() override;
    void disabledCamera() override;
    void enabeldCamera() override;
    void setVideoBeautyChange(int level);
    void setVideoWhiteChange(int level);
    void exitLive() override;
    void exitLiveWith(const std::function<void(bool)> &completion) override;
    [[nodiscard]] bool hasPendingCalls() const override;

    // ---- av::LegacyRoomListener, LegacyLocalVideoDelegate, LegacyAudioDataDelegate ----
    bool onEndpointsUpdateInfo(av::LegacyEvent event, const QList<av::LegacyEndpoint> &endpoints) override;
    void onFirstFrame(int width, int height, const QString &identifier, av::LegacySrcType srcType) override;
    void onLocalVideo(uchar *data, int size, int width, int height, int colorFormat) override;
    // On a thread of the stack: only posts to the main thread, at most one post pending.
    int onAudioData(const QByteArray &data, int type) override;

private:
    [[nodiscard]] std::optional<int> legacyRoomNumber();
    // The tile of the stream code, made when missing (main when the wall is empty).
    void ensureTile(const QString &code, const QString &userId);
    // The stream's render view into its tile (made when missing), the camera-off cover hidden, then a layout pass.
    void showStream(const QString &userId, int kind);
    void failed(const QString &text, const QString &module, int code, const QString &message);
    void setCamera(bool on);
    void setMic(bool on);
    void detach();
    void quitRoom(const std::function<void(bool)> &done);

    av::LegacyAvStack &m_legacy;
    VLMLiveDisplayViewControllerDelegate *m_delegate = nullptr;
    bool m_started = false;
    bool m_isJoinRoomSuccess = false;
    // The delayed entry after the host arrives and the delayed live status after going on stage.
    QTimer *m_enterTimer = nullptr;
    QTimer *m_liveStatusTimer = nullptr;
    std::atomic<bool> m_volumePending{false};
};
