// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The older interactive-live stack on the same engine as the cloud client: rooms by number (the host "creates" and
// guests join a room the signing service made for the host; 10010 while it is not there), roles that allow or stop
// publishing, camera, microphone and screen switched with completions, stream events 3..10 from the room's publish
// events, render views per stream, a beauty filter kit and the audio-data hook on a streaming thread.

#include "platform/av/BeautyFilter.h"
#include "platform/av/GstAvEngine.h"
#include "platform/av/LegacyAvStack.h"

#include <QMutex>
#include <QObject>

#include <atomic>

namespace av {

class GstLegacyAvStack : public QObject, public LegacyAvStack, private LegacyFrameDispatcher, private LegacyFilterKit {
    Q_OBJECT
public:
    explicit GstLegacyAvStack(AvEngineOptions options = {}, QObject *parent = nullptr);
    ~GstLegacyAvStack() override;

    [[nodiscard]] GstAvEngine &engine() { return m_engine; }

    void setChannelMode(int mode, const QString &host) override;
    void initSdk(int appId, std::function<void(int code)> done) override;
    void setLogLevel(int level) override;
    void setMessagingLogLevel(int level) override;
    void login(const QString &userId, const QString &sig, LegacySuccess ok, LegacyFailure fail) override;
    void renewSignature(const QString &sig) override;
    void logout(LegacySuccess ok, LegacyFailure fail) override;

    void createRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail) override;
    void joinRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail) override;
    [[nodiscard]] int currentRoomNum() const override;
    void quitRoom(LegacySuccess ok, LegacyFailure fail) override;
    void changeRole(const QString &role, LegacySuccess ok, LegacyFailure fail) override;

    void enableCamera(int pos, bool on, LegacySuccess ok, LegacyFailure fail) override;
    [[nodiscard]] int currentCameraPos() const override { return m_cameraPos; }
    [[nodiscard]] bool isCameraOn() const override { return m_engine.isPublishingVideo(); }
    void enableMic(bool on, LegacySuccess ok, LegacyFailure fail) override;
    [[nodiscard]] bool isMicOn() const override { return m_engine.isPublishingAudio(); }
    void enableScreenShare(bool on, LegacySuccess ok, LegacyFailure fail) override;
    [[nodiscard]] bool isScreenSharing() const override { return m_engine.isSharing(); }
    void setScreenShareRect(QRect rect) override;

    [[nodiscard]] LegacyFrameDispatcher &frameDispatcher() override { return *this; }
    [[nodiscard]] LegacyFilterKit &filterKit() override { return *this; }
    void setAudioDataEventDelegate(LegacyAudioDataDelegate *delegate) override;
    void registerAudioDataCallback(int type) override;
    void unregisterAllAudioDataCallbacks() override;
    void setAudioDataDbVolume(int type, int volume) override;
    void setLocalVideoDelegate(LegacyLocalVideoDelegate *delegate) override;

    [[nodiscard]] int audioDataDbVolume(int type) const { return m_dbVolumes.value(type, -1); }

    // LegacyFrameDispatcher
    QWidget *addRenderView(QWidget *parent, QRect rect, const QString &identifier, LegacySrcType srcType) override;
    void removeRenderView(const QString &identifier, LegacySrcType srcType) override;

    // LegacyFilterKit
    void setBeautyLevel(int level) override;
    void setWhitenessLevel(int level) override;
    int processData(uchar *data, int inType, int outType, int size, int width, int height) override;

private:
    void enter(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail);
    void onStreamChanged(const QString &userId, char kind, bool available);
    [[nodiscard]] bool mayPublish() const;
    bool refused(bool on, const LegacyFailure &fail, const QString &message);
    void later(std::function<void()> fn);

    GstAvEngine m_engine;
    QString m_userId;
    QString m_sig; // a credential: never logged
    int m_appId = 0;
    QString m_role;
    LegacyLiveOptions m_options;
    int m_cameraPos = 0;
    int m_beauty = 0;
    int m_whiteness = 0;
    BeautyFilter m_filter; // for the frames handed to processData(), on the main thread
    QHash<int, int> m_dbVolumes;
    LegacyLocalVideoDelegate *m_localVideo = nullptr;

    // The audio-data hook runs on streaming threads: the delegate is read under the mutex, so clearing it waits for
    // a callback in flight.
    QMutex m_audioMutex;
    LegacyAudioDataDelegate *m_audioDelegate = nullptr;
    std::atomic<quint32> m_audioTypes{0};
};

} // namespace av
