// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The wall's session on the cloud path, free of widgets: the cloud client's delegate. It enters the audio/video
// room, shows remote cameras and screen shares (queued until the room is entered), takes the local user on and off
// stage, switches the microphone, the camera and screen sharing, and passes volumes, network quality and statistics
// on. The client's callbacks arrive on the main thread.
//
// A remote picture is shown only for a member the room lets on the wall (the stage policy); another member's is not
// shown and is logged once. A member's camera tile goes when the member leaves the audio/video room, or the stage
// (the hub takes it off the wall then); whatever its camera and microphone do meanwhile, it keeps its tile and its
// place, with the camera-off cover and the mute mark its live status shows.

#include "console/wall/WallSession.h"

#include "platform/av/CloudAvClient.h"

#include <QSet>

class CloudWallSession : public WallSession, public av::CloudAvClientDelegate {
    Q_OBJECT
public:
    // `client` is the shared cloud client (not owned; may be null).
    CloudWallSession(av::CloudAvClient *client, WallSessionView &view, LiveContext &live, UserSession &session,
                     QObject *parent = nullptr);
    ~CloudWallSession() override;

    [[nodiscard]] bool isLegacy() const override { return false; }

    // Becomes the client's delegate and enters the room.
    void start() override;
    void joinRoom();
    void addMicVideo(const QString &uasid);
    void showRemoteCameraIfAvailable(const QString &uasid) override;
    void applyStageRuleTo(const QString &uasid) override;
    void upCameraVideo() override;
    void configVideo();
    void dowmCameraVideo(const std::function<void(bool left)> &done) override;
    void disabledMic() override;
    void enabledMic() override;
    void disabledCamera() override;
    void enabeldCamera() override;
    void openOrCloseScreenShare(bool open) override;
    void exitLive() override;
    void exitLiveWith(const std::function<void(bool)> &completion) override;

    [[nodiscard]] bool isEnterRoom() const override { return m_isEnterRoom; }
    // The connection with the audio/video room is lost and not back yet.
    [[nodiscard]] bool isMediaConnectionLost() const { return m_mediaConnectionLost; }
    [[nodiscard]] QStringList cloudVideoArray() const { return m_cloudVideoArray; }

    // ---- av::CloudAvClientDelegate ----
    void onEnterRoom(int result) override;
    void onError(int code, const QString &message) override;
    void onConnectionRecovery() override;
    void onUserVideoAvailable(const QString &userId, bool available) override;
    void onUserSubStreamAvailable(const QString &userId, bool available) override;
    void onUserAudioAvailable(const QString &userId, bool available) override;
    void onRemoteUserLeaveRoom(const QString &userId, int reason) override;
    void onUserVoiceVolume(const QList<av::VolumeInfo> &volumes, int totalVolume) override;
    void onNetworkQuality(const av::QualityInfo &local, const QList<av::QualityInfo> &remote) override;
    void onStatistics(const av::Statistics &statistics) override;

private:
    void failEntering(int code, const QString &message);
    void showRemoteCamera(const QString &userId);
    void stopOwnShare();
    void sendLiveStatus();
    // The member may be on the wall; logs once for one that may not.
    bool admitted(const QString &userId);
    // The notice over the wall, and the signal for the side menu's icon.
    void setMediaConnectionLost(bool lost);
    // The member's id as the audio/video room reports it (or as its tiles hold it), however the room wrote it.
    [[nodiscard]] QString engineUserId(const QString &uasid) const;
    // Every camera tile's network icon.
    void setAllTilesNet(long quality);

    av::CloudAvClient *m_client = nullptr;
    QStringList m_cloudVideoArray;
    QSet<QString> m_remoteVideo; // members whose camera the audio/video room reports
    QSet<QString> m_remoteAudio; // members whose sound it reports
    QSet<QString> m_remoteShare; // members whose screen share it reports
    QSet<QString> m_refused; // members not let on the wall, logged once
    bool m_isEnterRoom = false;
    bool m_entering = false;
    bool m_isClientDelegate = false;
    bool m_micOn = false;
    bool m_cameraOn = false;
    bool m_mediaConnectionLost = false;
};
