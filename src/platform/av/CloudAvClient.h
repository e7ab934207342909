// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The cloud real-time audio/video client as the live console uses it: one shared instance, every call and every
// callback on the main thread. A "view" is the QWidget a tile hands over; the client draws into it until the view is
// destroyed (there is no call to stop a remote view: a destroyed view is simply unbound).
//
// The composition root makes the instance through the audio/video module (AvModule.h), whose engine is GstAvEngine;
// logic tests use a fake.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace av {

struct EnterRoomParams {
    quint32 appId = 0;
    QString userId;
    QString userSig; // a credential: never logged
    QString privateMapKey; // a credential: never logged
    quint32 roomId = 0;
};

enum class AppScene { VideoCall = 0 };

// Encoder resolution identifiers as the settings hand them over.
enum VideoResolution {
    Resolution160x160 = 3,
    Resolution320x180 = 104,
    Resolution320x240 = 56,
    Resolution480x480 = 7,
    Resolution640x360 = 108,
    Resolution640x480 = 62,
    Resolution960x540 = 110,
    Resolution1280x720 = 112,
};
// Width and height of a resolution identifier (landscape); an invalid size for an unknown one.
[[nodiscard]] QSize resolutionSize(int resolution);

struct VideoEncParam {
    int videoResolution = Resolution640x360;
    int resMode = 0; // 0 landscape, 1 portrait
    int videoFps = 15;
    int videoBitrate = 800; // kbps
};

enum class FillMode { Fill = 0, Fit = 1 };

struct VolumeInfo {
    QString userId; // empty for the local user
    int volume = 0; // 0..100
};

struct QualityInfo {
    QString userId; // empty for the local user
    int quality = 0; // 0 unknown, 1 excellent, 2 good, 3 poor, 4 bad, 5 very bad, 6 down
    static constexpr int kDown = 6;
};

struct Statistics {
    uint appCpu = 0; // % of one core
    uint systemCpu = 0; // % of all cores
    uint rtt = 0; // ms
    uint upLoss = 0; // %
    uint downLoss = 0; // %
    quint64 receivedBytes = 0;
    quint64 sentBytes = 0;
};

struct ScreenCaptureSource {
    enum Type { None = -1, Window = 0, Screen = 1 };
    int type = None;
    QString name;
    QImage thumbnail;
    QImage icon;
    QVariant sourceId; // opaque to the caller
};

struct DeviceInfo {
    QString name;
    QString id;
};

class CloudAvClientDelegate {
public:
    virtual ~CloudAvClientDelegate() = default;
    // result >= 0: entered after that many milliseconds; < 0: an error code.
    virtual void onEnterRoom(int result) { Q_UNUSED(result) }
    virtual void onExitRoom(int reason) { Q_UNUSED(reason) }
    virtual void onError(int code, const QString &message)
    {
        Q_UNUSED(code)
        Q_UNUSED(message)
    }
    // The client is back in the room after it reported ErrConnectionLost.
    virtual void onConnectionRecovery() { }
    virtual void onRemoteUserEnterRoom(const QString &userId) { Q_UNUSED(userId) }
    virtual void onRemoteUserLeaveRoom(const QString &userId, int reason)
    {
        Q_UNUSED(userId)
        Q_UNUSED(reason)
    }
    virtual void onUserVideoAvailable(const QString &userId, bool available)
    {
        Q_UNUSED(userId)
        Q_UNUSED(available)
    }
    virtual void onUserSubStreamAvailable(const QString &userId, bool available)
    {
        Q_UNUSED(userId)
        Q_UNUSED(available)
    }
    virtual void onUserAudioAvailable(const QString &userId, bool available)
    {
        Q_UNUSED(userId)
        Q_UNUSED(available)
    }
    virtual void onUserVoiceVolume(const QList<VolumeInfo> &volumes, int totalVolume)
    {
        Q_UNUSED(volumes)
        Q_UNUSED(totalVolume)
    }
    virtual void onNetworkQuality(const QualityInfo &local, const QList<QualityInfo> &remote)
    {
        Q_UNUSED(local)
        Q_UNUSED(remote)
    }
    virtual void onStatistics(const Statistics &statistics) { Q_UNUSED(statistics) }
};

// Error codes the client reports through onEnterRoom (negative) and onError.
enum ErrorCode {
    ErrServerUnreachable = -3301, // the room server does not answer
    ErrSignatureRefused = -3302, // the room server refused the user signature
    ErrRoomRefused = -3303, // the room server refused the room
    ErrConnectionLost = -3304, // the room server went away while in the room; the client rejoins on its own
    ErrMediaFailed = -3305, // the media stack could not build a stream
    ErrInvalidParams = -3306,
    ErrRoomNotFound = -3307, // joining only: nobody has made the room yet
    ErrMusicInterrupted = -3308, // background music only: the sent sound it was mixed into has stopped
};

class CloudAvClient {
public:
    virtual ~CloudAvClient() = default;

    virtual void setLogLevel(int level) = 0;
    // Not owned; nullptr detaches.
    virtual void setDelegate(CloudAvClientDelegate *delegate) = 0;

    virtual void enterRoom(const EnterRoomParams &params, AppScene scene) = 0;
    virtual void exitRoom() = 0;
    // A new user signature of the same user for the same room (the old one ends; the console fetches the next one
    // while the user stays in the live): the requests from now on carry it. Nothing happens outside a room.
    virtual void renewSignature(const QString &userSig) = 0;

    virtual void startLocalAudio() = 0;
    virtual void stopLocalAudio() = 0;
    virtual void muteLocalAudio(bool mute) = 0;
    virtual void enableAudioVolumeEvaluation(int intervalMs) = 0;
    // A muted remote user's sound is not played and its level not reported (onUserVoiceVolume leaves it out), from
    // now until it is unmuted or the room is left; a user may be muted before it sends any sound.
    virtual void muteRemoteAudio(const QString &userId, bool mute) = 0;

    virtual void startLocalPreview(QWidget *view) = 0;
    virtual void stopLocalPreview() = 0;
    virtual void setLocalViewFillMode(FillMode mode) = 0;

    virtual void startRemoteView(const QString &userId, QWidget *view) = 0;
    virtual void setRemoteViewFillMode(const QString &userId, FillMode mode) = 0;
    // The own user id shows the own share.
    virtual void startRemoteSubStreamView(const QString &userId, QWidget *view) = 0;
    virtual void setRemoteSubStreamViewFillMode(const QString &userId, FillMode mode) = 0;

    virtual void setVideoEncoderParam(const VideoEncParam &param) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual void setLocalViewMirror(bool mirror) = 0;
    // 0..3 = 0, 90, 180, 270 degrees.
    virtual void setLocalViewRotation(int rotation) = 0;
    // 0 or 2 = 0 or 180 degrees.
    virtual void setVideoEncoderRotation(int rotation) = 0;
    virtual void setBeautyStyle(int style, int beauty, int whiteness, int ruddiness) = 0;

    [[nodiscard]] virtual QList<ScreenCaptureSource> getScreenCaptureSources(QSize thumbnailSize, QSize iconSize) = 0;
    virtual void selectScreenCaptureTarget(const ScreenCaptureSource &source, QRect rect, bool captureMouse,
                                           bool highlight) = 0;
    virtual void startScreenCapture(QWidget *view) = 0;
    virtual void stopScreenCapture() = 0;

    [[nodiscard]] virtual QList<DeviceInfo> getCameraDevicesList() = 0;
    [[nodiscard]] virtual QList<DeviceInfo> getMicDevicesList() = 0;
    [[nodiscard]] virtual QList<DeviceInfo> getSpeakerDevicesList() = 0;
    [[nodiscard]] virtual DeviceInfo getCurrentCameraDevice() = 0;
    [[nodiscard]] virtual DeviceInfo getCurrentMicDevice() = 0;
    [[nodiscard]] virtual DeviceInfo getCurrentSpeakerDevice() = 0;
    virtual void setCurrentCameraDevice(const QString &id) = 0;
    virtual void setCurrentMicDevice(const QString &id) = 0;
    virtual void setCurrentSpeakerDevice(const QString &id) = 0;

    // Background music mixed into the published audio. err 0 is success. onComplete reports 0 when the file has
    // ended and ErrMusicInterrupted when the client stopped the music itself because the sent sound stopped (the
    // local user left the stage); after stopBGM() or a new playBGM() the old playback reports nothing.
    virtual void playBGM(const QString &path, std::function<void(int err)> onBegin,
                         std::function<void(qint64 elapsedMs, qint64 totalMs)> onProgress,
                         std::function<void(int err)> onComplete) = 0;
    virtual void stopBGM() = 0;
    virtual void setBGMVolume(int volume) = 0; // 0..100
};

} // namespace av
