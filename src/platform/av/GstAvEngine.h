// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The audio/video engine: the cloud client interface on GStreamer's WebRTC stack, against the room media server's
// VideoRoom. One server session per room: a presence handle that receives the room's events, a publisher handle
// for the camera and microphone, another for the screen share, and one subscriber connection that carries every
// other member's streams (feeds are added to it and removed from it in place as members come and go).
//
// Members appear in the room under "c:<user id>" (camera and microphone) and "s:<user id>" (share). The engine never
// makes a room: the service that issues the user signature makes it on the server, and the signature holds the
// server's access token and the token that lets its holder into that room. The server's address comes from the
// signature reply or a setting, through setRoomServer(). When the server goes away or a connection's ICE fails, the
// engine reports it and rejoins on its own until exitRoom().
//
// The engine itself holds the room session (entering, the presence handle's events, rejoining) and reports to the
// delegate; the rest is its parts': RoomPublisher, SubscriberSet, LocalSources, BackgroundMusic, VideoViews and
// CallStatistics.

#include "platform/av/CloudAvClient.h"
#include "platform/av/MediaRoomSession.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace av {

class VideoSurface;
class VideoViews;
class WebRtcPeer;
class LocalSources;
class RoomPublisher;
class SubscriberSet;
class BackgroundMusic;
class CallStatistics;

struct AvEngineOptions {
    QUrl roomServer; // ws://127.0.0.1:<port> or wss://...
    // Real camera and microphone when they exist; off: always the generated picture and sound (tests, CI).
    bool useDevices = true;
    // What the generated sound is: silence, or a tone (tests hear each other with it).
    bool toneWhenNoMicrophone = false;
    // Remote audio goes to the speaker when a sound server runs; off: it is only measured.
    bool playRemoteAudio = true;
};

class GstAvEngine : public QObject, public CloudAvClient {
    Q_OBJECT
public:
    explicit GstAvEngine(AvEngineOptions options = {}, QObject *parent = nullptr);
    ~GstAvEngine() override;

    // The room server's address, from the media-signature reply or a setting.
    void setRoomServer(const QUrl &url) { m_options.roomServer = url; }
    [[nodiscard]] QUrl roomServer() const { return m_options.roomServer; }

    // Enters the room, which must exist (else ErrRoomNotFound); a signature not for this room gives
    // ErrSignatureRefused. done gets the time taken in milliseconds, or a negative error code.
    void enter(const EnterRoomParams &params, std::function<void(int result)> done);
    [[nodiscard]] bool isInRoom() const { return m_room.inRoom; }
    [[nodiscard]] bool isEntered() const { return m_room.entered; }
    [[nodiscard]] quint32 roomId() const { return m_room.params.roomId; }
    [[nodiscard]] QString userId() const { return m_room.params.userId; }

    // Publishing state changes with a completion (0 or an error code), for the older stack's chains.
    void setPublishing(bool video, bool audio, std::function<void(int err)> done = {});
    void setSharing(bool on, std::function<void(int err)> done = {});
    [[nodiscard]] bool isPublishingVideo() const;
    [[nodiscard]] bool isPublishingAudio() const;
    [[nodiscard]] bool isSharing() const;

    // Binds a view to a stream: "" is the local camera, otherwise a member's camera or (share) screen.
    VideoSurface *bindView(QWidget *view, const QString &userId, bool share);
    void unbindStream(const QString &userId, bool share);

    // Raw local camera frames (RGB32) for the older stack's hook; while it is set, the camera's frames are
    // converted for it even when no preview is shown.
    void setLocalFrameHook(std::function<void(const QImage &frame)> hook);
    // Called on a streaming thread: the captured microphone (type 0) and each remote audio stream (type 6).
    std::function<void(const QByteArray &pcm, int type)> audioDataHook;

    // ---- CloudAvClient ---------------------------------------------------------------------------------------------
    void setLogLevel(int level) override;
    void setDelegate(CloudAvClientDelegate *delegate) override { m_delegate = delegate; }
    void enterRoom(const EnterRoomParams &params, AppScene scene) override;
    void renewSignature(const QString &userSig) override;
    void exitRoom() override;
    void startLocalAudio() override;
    void stopLocalAudio() override;
    void muteLocalAudio(bool mute) override;
    void enableAudioVolumeEvaluation(int intervalMs) override;
    void muteRemoteAudio(const QString &userId, bool mute) override;
    void startLocalPreview(QWidget *view) override;
    void stopLocalPreview() override;
    void setLocalViewFillMode(FillMode mode) override;
    void startRemoteView(const QString &userId, QWidget *view) override;
    void setRemoteViewFillMode(const QString &userId, FillMode mode) override;
    void startRemoteSubStreamView(const QString &userId, QWidget *view) override;
    void setRemoteSubStreamViewFillMode(const QString &userId, FillMode mode) override;
    void setVideoEncoderParam(const VideoEncParam &param) override;
    void setVideoEncoderMirror(bool mirror) override;
    void setLocalViewMirror(bool mirror) override;
    void setLocalViewRotation(int rotation) override;
    void setVideoEncoderRotation(int rotation) override;
    void setBeautyStyle(int style, int beauty, int whiteness, int ruddiness) override;
    QList<ScreenCaptureSource> getScreenCaptureSources(QSize thumbnailSize, QSize iconSize) override;
    void selectScreenCaptureTarget(const ScreenCaptureSource &source, QRect rect, bool captureMouse,
                                   bool highlight) override;
    void startScreenCapture(QWidget *view) override;
    void stopScreenCapture() override;
    QList<DeviceInfo> getCameraDevicesList() override;
    QList<DeviceInfo> getMicDevicesList() override;
    QList<DeviceInfo> getSpeakerDevicesList() override;
    DeviceInfo getCurrentCameraDevice() override;
    DeviceInfo getCurrentMicDevice() override;
    DeviceInfo getCurrentSpeakerDevice() override;
    void setCurrentCameraDevice(const QString &id) override;
    void setCurrentMicDevice(const QString &id) override;
    void setCurrentSpeakerDevice(const QString &id) override;
    void playBGM(const QString &path, std::function<void(int err)> onBegin,
                 std::function<void(qint64 elapsedMs, qint64 totalMs)> onProgress,
                 std::function<void(int err)> onComplete) override;
    void stopBGM() override;
    void setBGMVolume(int volume) override;

signals:
    // For the older stack: a member's stream came or went (kind: 'v' camera, 'a' audio, 's' share), the first frame
    // of a stream, and the loss of the server connection.
    void streamChanged(const QString &userId, char kind, bool available);
    void firstFrame(const QString &userId, bool share, QSize size);
    void connectionLost();

private:
    void connectServer();
    void onServerReady();
    void onServerFailed(int code, const QString &reason);
    void onServerLost();
    void finishEnter(int result);
    void leaveServer();
    void scheduleReconnect();

    void onRoomEvent(qint64 handle, const QJsonObject &data, const QJsonObject &jsep);
    void onUserChanged(const QString &userId, const UserState &was, const UserState &is);

    // Chooses a camera or microphone (kind of AvDevices); one in use is opened at once.
    void chooseDevice(int kind, const QString &id, bool inUse);

    void watchFrameDemand(WebRtcPeer *peer);
    void onLevel(const QString &key, double db);
    void reportVolumes();
    void pollStatistics();
    void reportError(int code, const QString &message);
    [[nodiscard]] bool loopbackServer() const;

    AvEngineOptions m_options;
    CloudAvClientDelegate *m_delegate = nullptr;
    MediaRoomSession m_room;
    std::function<void(int)> m_enterDone;
    QElapsedTimer m_enterClock;
    qint64 m_presenceHandle = 0;
    bool m_connectionLost = false; // reported lost and not back yet
    QTimer m_reconnectTimer;
    int m_reconnectDelayMs = 500;

    // The views that show the streams.
    std::function<void(const QImage &frame)> m_localFrameHook;
    std::unique_ptr<VideoViews> m_views;
    QList<QPointer<WebRtcPeer>> m_peers; // every peer whose frames the views show

    // Volume evaluation.
    QTimer m_volumeTimer;
    int m_volumeIntervalMs = 0;
    QHash<QString, int> m_volumes; // "" = local

    // Statistics and quality.
    QTimer m_statsTimer;
    std::unique_ptr<CallStatistics> m_statistics;

    // Camera, microphone and screen, and what of them is published.
    std::unique_ptr<LocalSources> m_sources;
    std::unique_ptr<RoomPublisher> m_publisher;
    // The other members and their streams.
    std::unique_ptr<SubscriberSet> m_subscribers;

    // Background music.
    std::unique_ptr<BackgroundMusic> m_music;
};

} // namespace av
