// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The older interactive-live stack as the live console uses it: an account (init, login), rooms by number, roles that
// switch publishing, camera, microphone and screen with completions, render views per stream, a beauty filter kit,
// and an audio-data hook. Everything runs on the main thread except the audio-data callback, which comes on a thread
// of the stack.
//
// The composition root makes the instance through the audio/video module (AvModule.h): GstLegacyAvStack, on the same
// engine as the cloud client; logic tests use a fake.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace av {

// Failure callbacks name the module, the code and a message.
using LegacySuccess = std::function<void()>;
using LegacyFailure = std::function<void(const QString &module, int code, const QString &message)>;

enum LegacyErrorCode {
    LegacyErrHostAbsent = 10010, // the room does not exist yet: its host has not arrived
    LegacyErrNotLoggedIn = 8010,
    LegacyErrInvalidParams = 8011,
    LegacyErrServer = 8012, // the room server does not answer or refused
    LegacyErrMedia = 8013, // the media stack could not build a stream
    LegacyErrNotInRoom = 8014,
};

enum class LegacyEvent {
    CameraOn = 3,
    CameraOff = 4,
    AudioOn = 5,
    AudioOff = 6,
    ScreenOn = 7,
    ScreenOff = 8,
    MediaOn = 9,
    MediaOff = 10,
};

enum class LegacySrcType { Camera = 1, Screen = 2, Media = 3 };

struct LegacyEndpoint {
    QString identifier;
};

class LegacyRoomListener {
public:
    virtual ~LegacyRoomListener() = default;
    virtual bool onRoomDisconnect(int reason, const QString &message)
    {
        Q_UNUSED(reason)
        Q_UNUSED(message)
        return true;
    }
    // Stream events 3..10 for the listed endpoints.
    virtual bool onEndpointsUpdateInfo(LegacyEvent event, const QList<LegacyEndpoint> &endpoints)
    {
        Q_UNUSED(event)
        Q_UNUSED(endpoints)
        return true;
    }
    virtual void onFirstFrame(int width, int height, const QString &identifier, LegacySrcType srcType)
    {
        Q_UNUSED(width)
        Q_UNUSED(height)
        Q_UNUSED(identifier)
        Q_UNUSED(srcType)
    }
};

struct LegacyLiveOptions {
    QString controlRole; // "LiveMaster", "LiveGuest" or "Guest"
    bool autoCamera = false;
    int cameraPos = 0;
    bool autoMic = false;
    bool highQualityAudio = false;
    LegacyRoomListener *roomDisconnectListener = nullptr;
    LegacyRoomListener *memberStatusListener = nullptr;
    LegacyRoomListener *firstFrameListener = nullptr;
};

// Raw frames of the local camera (I420 = colour format 0, else RGBA = 1).
class LegacyLocalVideoDelegate {
public:
    virtual ~LegacyLocalVideoDelegate() = default;
    virtual void onLocalVideo(uchar *data, int size, int width, int height, int colorFormat) = 0;
};

// Called on a thread of the stack, never on the main thread. Returns 0.
class LegacyAudioDataDelegate {
public:
    virtual ~LegacyAudioDataDelegate() = default;
    virtual int onAudioData(const QByteArray &data, int type) = 0;
};

enum LegacyAudioDataType {
    AudioDataCapture = 0, // the microphone as captured
    AudioDataSend = 2, // the mix that is sent
    AudioDataPlay = 5, // what is played out
    AudioDataMix = 6, // the remote audio mixed
};

// The frames of one stream go into the view it returns; the view lives as long as the parent keeps it.
class LegacyFrameDispatcher {
public:
    virtual ~LegacyFrameDispatcher() = default;
    virtual QWidget *addRenderView(QWidget *parent, QRect rect, const QString &identifier, LegacySrcType srcType) = 0;
    virtual void removeRenderView(const QString &identifier, LegacySrcType srcType) = 0;
};

// Smoothing (beauty) and brightening (whiteness) of raw frames, levels 0..9.
class LegacyFilterKit {
public:
    virtual ~LegacyFilterKit() = default;
    virtual void setBeautyLevel(int level) = 0;
    virtual void setWhitenessLevel(int level) = 0;
    // In place. dataType 2 is I420, 1 is RGBA. Returns 0, or -1 when the sizes do not fit.
    virtual int processData(uchar *data, int inType, int outType, int size, int width, int height) = 0;
};

class LegacyAvStack {
public:
    virtual ~LegacyAvStack() = default;

    // ---- account ---------------------------------------------------------------------------------------------------
    virtual void setChannelMode(int mode, const QString &host) = 0;
    virtual void initSdk(int appId, std::function<void(int code)> done) = 0;
    virtual void setLogLevel(int level) = 0;
    virtual void setMessagingLogLevel(int level) = 0;
    virtual void login(const QString &userId, const QString &sig, LegacySuccess ok, LegacyFailure fail) = 0;
    // A new signature of the logged-in user (the old one ends): rooms entered from now on, and the room the user is
    // in, use it.
    virtual void renewSignature(const QString &sig) = 0;
    virtual void logout(LegacySuccess ok, LegacyFailure fail) = 0;

    // ---- room ------------------------------------------------------------------------------------------------------
    virtual void createRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail) = 0;
    // Fails with LegacyErrHostAbsent while nobody has created the room.
    virtual void joinRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail) = 0;
    [[nodiscard]] virtual int currentRoomNum() const = 0; // > 0 while in a room
    virtual void quitRoom(LegacySuccess ok, LegacyFailure fail) = 0;
    virtual void changeRole(const QString &role, LegacySuccess ok, LegacyFailure fail) = 0;

    // ---- devices ---------------------------------------------------------------------------------------------------
    virtual void enableCamera(int pos, bool on, LegacySuccess ok, LegacyFailure fail) = 0;
    [[nodiscard]] virtual int currentCameraPos() const = 0;
    [[nodiscard]] virtual bool isCameraOn() const = 0;
    virtual void enableMic(bool on, LegacySuccess ok, LegacyFailure fail) = 0;
    [[nodiscard]] virtual bool isMicOn() const = 0;
    virtual void enableScreenShare(bool on, LegacySuccess ok, LegacyFailure fail) = 0;
    [[nodiscard]] virtual bool isScreenSharing() const = 0;
    virtual void setScreenShareRect(QRect rect) = 0;

    // ---- render, audio, video --------------------------------------------------------------------------------------
    [[nodiscard]] virtual LegacyFrameDispatcher &frameDispatcher() = 0;
    [[nodiscard]] virtual LegacyFilterKit &filterKit() = 0;
    // Not owned; nullptr detaches and waits for a callback that is running.
    virtual void setAudioDataEventDelegate(LegacyAudioDataDelegate *delegate) = 0;
    virtual void registerAudioDataCallback(int type) = 0;
    // Returns after any audio-data callback in flight has finished.
    virtual void unregisterAllAudioDataCallbacks() = 0;
    virtual void setAudioDataDbVolume(int type, int volume) = 0;
    virtual void setLocalVideoDelegate(LegacyLocalVideoDelegate *delegate) = 0;
};

} // namespace av
