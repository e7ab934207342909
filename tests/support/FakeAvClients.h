// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// In-process fakes of the two audio/video interfaces for fast logic tests: every call is recorded as a short text
// ("enterRoom 880501 10001", "setVideoEncoderParam 108 15 800", ...) in calls, and tests drive the callbacks
// themselves through delegate() and the listeners the code under test handed over. Completions run when the test
// says so (complete), so a test can make any step fail.

#include "platform/av/CloudAvClient.h"
#include "platform/av/LegacyAvStack.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace TestSupport {

class FakeCloudAvClient : public av::CloudAvClient {
public:
    QStringList calls;
    av::CloudAvClientDelegate *delegate() const { return m_delegate; }
    QList<av::ScreenCaptureSource> sources;
    QList<av::DeviceInfo> cameras, mics, speakers;
    std::function<void(int)> bgmBegin, bgmComplete;
    std::function<void(qint64, qint64)> bgmProgress;

    void setLogLevel(int level) override { log(QStringLiteral("setLogLevel %1").arg(level)); }
    void setDelegate(av::CloudAvClientDelegate *delegate) override { m_delegate = delegate; }
    void enterRoom(const av::EnterRoomParams &p, av::AppScene) override
    {
        log(QStringLiteral("enterRoom %1 %2").arg(p.roomId).arg(p.userId));
    }
    void exitRoom() override { log(QStringLiteral("exitRoom")); }
    void renewSignature(const QString &sig) override { renewedSignatures.append(sig); }
    QStringList renewedSignatures;
    void startLocalAudio() override { log(QStringLiteral("startLocalAudio")); }
    void stopLocalAudio() override { log(QStringLiteral("stopLocalAudio")); }
    void muteLocalAudio(bool mute) override { log(QStringLiteral("muteLocalAudio %1").arg(mute)); }
    void enableAudioVolumeEvaluation(int ms) override { log(QStringLiteral("enableAudioVolumeEvaluation %1").arg(ms)); }
    void muteRemoteAudio(const QString &userId, bool mute) override { remoteAudioMuted.insert(userId, mute); }
    QHash<QString, bool> remoteAudioMuted; // the last call per user
    void startLocalPreview(QWidget *) override { log(QStringLiteral("startLocalPreview")); }
    void stopLocalPreview() override { log(QStringLiteral("stopLocalPreview")); }
    void setLocalViewFillMode(av::FillMode m) override { log(QStringLiteral("setLocalViewFillMode %1").arg(int(m))); }
    void startRemoteView(const QString &id, QWidget *) override { log(QStringLiteral("startRemoteView ") + id); }
    void setRemoteViewFillMode(const QString &id, av::FillMode m) override
    {
        log(QStringLiteral("setRemoteViewFillMode %1 %2").arg(id).arg(int(m)));
    }
    void startRemoteSubStreamView(const QString &id, QWidget *) override
    {
        log(QStringLiteral("startRemoteSubStreamView ") + id);
    }
    void setRemoteSubStreamViewFillMode(const QString &id, av::FillMode m) override
    {
        log(QStringLiteral("setRemoteSubStreamViewFillMode %1 %2").arg(id).arg(int(m)));
    }
    void setVideoEncoderParam(const av::VideoEncParam &p) override
    {
        log(QStringLiteral("setVideoEncoderParam %1 %2 %3").arg(p.videoResolution).arg(p.videoFps).arg(p.videoBitrate));
    }
    void setVideoEncoderMirror(bool m) override { log(QStringLiteral("setVideoEncoderMirror %1").arg(m)); }
    void setLocalViewMirror(bool m) override { log(QStringLiteral("setLocalViewMirror %1").arg(m)); }
    void setLocalViewRotation(int r) override { log(QStringLiteral("setLocalViewRotation %1").arg(r)); }
    void setVideoEncoderRotation(int r) override { log(QStringLiteral("setVideoEncoderRotation %1").arg(r)); }
    void setBeautyStyle(int s, int b, int w, int r) override
    {
        log(QStringLiteral("setBeautyStyle %1 %2 %3 %4").arg(s).arg(b).arg(w).arg(r));
    }
    QList<av::ScreenCaptureSource> getScreenCaptureSources(QSize, QSize) override { return sources; }
    void selectScreenCaptureTarget(const av::ScreenCaptureSource &s, QRect, bool, bool) override
    {
        log(QStringLiteral("selectScreenCaptureTarget ") + s.name);
    }
    void startScreenCapture(QWidget *) override { log(QStringLiteral("startScreenCapture")); }
    void stopScreenCapture() override { log(QStringLiteral("stopScreenCapture")); }
    QList<av::DeviceInfo> getCameraDevicesList() override { return cameras; }
    QList<av::DeviceInfo> getMicDevicesList() override { return mics; }
    QList<av::DeviceInfo> getSpeakerDevicesList() override { return speakers; }
    av::DeviceInfo getCurrentCameraDevice() override { return current(cameras, m_camera); }
    av::DeviceInfo getCurrentMicDevice() override { return current(mics, m_mic); }
    av::DeviceInfo getCurrentSpeakerDevice() override { return current(speakers, m_speaker); }
    void setCurrentCameraDevice(const QString &id) override
    {
        m_camera = id;
        log(QStringLiteral("setCurrentCameraDevice ") + id);
    }
    void setCurrentMicDevice(const QString &id) override
    {
        m_mic = id;
        log(QStringLiteral("setCurrentMicDevice ") + id);
    }
    void setCurrentSpeakerDevice(const QString &id) override
    {
        m_speaker = id;
        log(QStringLiteral("setCurrentSpeakerDevice ") + id);
    }
    void playBGM(const QString &path, std::function<void(int)> onBegin, std::function<void(qint64, qint64)> onProgress,
                 std::function<void(int)> onComplete) override
    {
        log(QStringLiteral("playBGM ") + path);
        bgmBegin = std::move(onBegin);
        bgmProgress = std::move(onProgress);
        bgmComplete = std::move(onComplete);
    }
    void stopBGM() override { log(QStringLiteral("stopBGM")); }
    void setBGMVolume(int v) override { log(QStringLiteral("setBGMVolume %1").arg(v)); }

private:
    void log(const QString &call) { calls.append(call); }
    static av::DeviceInfo current(const QList<av::DeviceInfo> &list, const QString &id)
    {
        for (const av::DeviceInfo &d : list)
            if (d.id == id)
                return d;
        return list.isEmpty() ? av::DeviceInfo{} : list.first();
    }
    av::CloudAvClientDelegate *m_delegate = nullptr;
    QString m_camera, m_mic, m_speaker;
};

class FakeLegacyAvStack : public av::LegacyAvStack, private av::LegacyFrameDispatcher, private av::LegacyFilterKit {
public:
    QStringList calls;
    // Completions waiting for the test: ok() or fail(module, code, message).
    struct Pending {
        QString call;
        av::LegacySuccess ok;
        av::LegacyFailure fail;
    };
    QList<Pending> pending;
    av::LegacyLiveOptions options;
    av::LegacyAudioDataDelegate *audioDelegate = nullptr;
    av::LegacyLocalVideoDelegate *localVideo = nullptr;
    int roomNum = 0;
    bool cameraOn = false, micOn = false, sharing = false;

    // Runs the oldest pending completion: success, or failure with code.
    void complete(int failCode = 0)
    {
        if (pending.isEmpty())
            return;
        Pending p = pending.takeFirst();
        if (failCode == 0) {
            if (p.ok)
                p.ok();
        } else if (p.fail) {
            p.fail(QStringLiteral("fake"), failCode, p.call);
        }
    }

    void setChannelMode(int mode, const QString &) override { log(QStringLiteral("setChannelMode %1").arg(mode)); }
    void initSdk(int appId, std::function<void(int)> done) override
    {
        log(QStringLiteral("initSdk %1").arg(appId));
        pending.append({QStringLiteral("initSdk"), [done] { done(0); },
                        [done](const QString &, int c, const QString &) { done(c); }});
    }
    void setLogLevel(int l) override { log(QStringLiteral("setLogLevel %1").arg(l)); }
    void setMessagingLogLevel(int l) override { log(QStringLiteral("setMessagingLogLevel %1").arg(l)); }
    void login(const QString &userId, const QString &, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(QStringLiteral("login ") + userId, std::move(ok), std::move(fail));
    }
    void renewSignature(const QString &sig) override { renewedSignatures.append(sig); }
    QStringList renewedSignatures;
    void logout(av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(QStringLiteral("logout"), std::move(ok), std::move(fail));
    }
    void createRoom(int num, const av::LegacyLiveOptions &o, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        options = o;
        wait(
            QStringLiteral("createRoom %1 %2").arg(num).arg(o.controlRole),
            [this, num, ok] {
                roomNum = num;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    void joinRoom(int num, const av::LegacyLiveOptions &o, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        options = o;
        wait(
            QStringLiteral("joinRoom %1 %2").arg(num).arg(o.controlRole),
            [this, num, ok] {
                roomNum = num;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    int currentRoomNum() const override { return roomNum; }
    void quitRoom(av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(
            QStringLiteral("quitRoom"),
            [this, ok] {
                roomNum = 0;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    void changeRole(const QString &role, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(QStringLiteral("changeRole ") + role, std::move(ok), std::move(fail));
    }
    void enableCamera(int pos, bool on, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(
            QStringLiteral("enableCamera %1 %2").arg(pos).arg(on),
            [this, on, ok] {
                cameraOn = on;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    int currentCameraPos() const override { return 0; }
    bool isCameraOn() const override { return cameraOn; }
    void enableMic(bool on, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(
            QStringLiteral("enableMic %1").arg(on),
            [this, on, ok] {
                micOn = on;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    bool isMicOn() const override { return micOn; }
    void enableScreenShare(bool on, av::LegacySuccess ok, av::LegacyFailure fail) override
    {
        wait(
            QStringLiteral("enableScreenShare %1").arg(on),
            [this, on, ok] {
                sharing = on;
                if (ok)
                    ok();
            },
            std::move(fail));
    }
    bool isScreenSharing() const override { return sharing; }
    void setScreenShareRect(QRect) override { log(QStringLiteral("setScreenShareRect")); }
    av::LegacyFrameDispatcher &frameDispatcher() override { return *this; }
    av::LegacyFilterKit &filterKit() override { return *this; }
    void setAudioDataEventDelegate(av::LegacyAudioDataDelegate *d) override { audioDelegate = d; }
    void registerAudioDataCallback(int type) override { log(QStringLiteral("registerAudioDataCallback %1").arg(type)); }
    void unregisterAllAudioDataCallbacks() override { log(QStringLiteral("unregisterAllAudioDataCallbacks")); }
    void setAudioDataDbVolume(int type, int volume) override
    {
        log(QStringLiteral("setAudioDataDbVolume %1 %2").arg(type).arg(volume));
    }
    void setLocalVideoDelegate(av::LegacyLocalVideoDelegate *d) override { localVideo = d; }

private:
    QWidget *addRenderView(QWidget *parent, QRect rect, const QString &id, av::LegacySrcType type) override
    {
        log(QStringLiteral("addRenderView %1 %2").arg(id).arg(int(type)));
        auto *view = new QWidget(parent);
        view->setGeometry(rect);
        return view;
    }
    void removeRenderView(const QString &id, av::LegacySrcType type) override
    {
        log(QStringLiteral("removeRenderView %1 %2").arg(id).arg(int(type)));
    }
    void setBeautyLevel(int l) override { log(QStringLiteral("setBeautyLevel %1").arg(l)); }
    void setWhitenessLevel(int l) override { log(QStringLiteral("setWhitenessLevel %1").arg(l)); }
    int processData(uchar *, int, int, int, int, int) override { return 0; }

    void log(const QString &call) { calls.append(call); }
    void wait(const QString &call, av::LegacySuccess ok, av::LegacyFailure fail)
    {
        log(call);
        pending.append({call, std::move(ok), std::move(fail)});
    }
};

} // namespace TestSupport
