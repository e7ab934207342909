// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The member's own sources: the camera and microphone (the chosen or first device, else a generated picture with the
// user id and a clock, and silence or a tone) and the screen or window a share captures (else a moving pattern).
// Builds their branches into a publisher's pipeline and keeps the camera's encoder, picture and microphone
// settings, which apply at once to the camera pipeline built last while it runs. Also lists the devices and keeps
// the choice of each kind.

#include "platform/av/AvDevices.h"
#include "platform/av/CloudAvClient.h"
#include "platform/av/MediaBranches.h"

#include <QPointer>
#include <QRect>

#include <memory>

namespace av {

class BeautyFilter;
class WebRtcPeer;

class LocalSources {
public:
    // audioDataHook gets the captured microphone (type 0); it must outlive every pipeline built here.
    LocalSources(bool useDevices, bool toneWhenNoMicrophone, const AudioDataHook *audioDataHook);
    ~LocalSources();
    LocalSources(const LocalSources &) = delete;
    LocalSources &operator=(const LocalSources &) = delete;

    // The camera (video) and microphone (audio) branches; the camera's beauty filter comes back in beauty, which the
    // caller keeps while the pipeline runs.
    bool buildCameraPipeline(WebRtcPeer &peer, bool video, bool audio, const QString &userId,
                             std::shared_ptr<BeautyFilter> &beauty);
    bool buildSharePipeline(WebRtcPeer &peer, const QString &userId);
    // The camera pipeline built last reads a real camera or microphone.
    [[nodiscard]] bool usingDevices() const;
    // They could not be opened: the generated picture and sound until another device is chosen.
    void markDevicesFailed();

    void setEncoderParam(const VideoEncParam &param);
    [[nodiscard]] const VideoEncParam &encoderParam() const { return m_encoder; }
    void setEncoderMirror(bool mirror);
    // 2: turned upside down; anything else: as captured.
    void setEncoderRotation(int rotation);
    void setBeautyStyle(int beauty, int whiteness, int ruddiness);
    // Whether the camera's frames are converted for its preview: only while a preview is shown (or its frames are
    // otherwise used).
    void setPreviewWanted(bool wanted);
    void setMuted(bool mute);
    [[nodiscard]] bool isMuted() const { return m_muted; }
    // How often the microphone's level is measured (0: not at all).
    void setLevelInterval(int intervalMs);

    [[nodiscard]] QList<ScreenCaptureSource> screenCaptureSources(QSize thumbnailSize, QSize iconSize);
    void selectShareTarget(const ScreenCaptureSource &source, QRect rect, bool captureMouse);

    [[nodiscard]] QList<DeviceInfo> devicesList(AvDevices::Kind kind);
    // The chosen device, else the first one.
    [[nodiscard]] DeviceInfo currentDevice(AvDevices::Kind kind);
    // True when that changes the choice.
    bool chooseDevice(AvDevices::Kind kind, const QString &id);

private:
    // The chosen (or first) camera or microphone, or nullptr: none, not wanted, or failed before.
    GstElement *deviceSource(int kind, const QString &chosen);
    AvDevices &devices();
    QString &chosen(AvDevices::Kind kind);
    void applyEncoderSettings();
    void applyBeauty();

    const bool m_useDevices;
    const bool m_toneWhenNoMicrophone;
    const AudioDataHook *m_audioDataHook;
    int m_levelIntervalMs = 0;

    // The camera pipeline built last, while it runs.
    QPointer<WebRtcPeer> m_cameraPeer;
    std::weak_ptr<BeautyFilter> m_cameraBeauty;
    bool m_usingDevices = false;
    bool m_devicesFailed = false;
    bool m_muted = false;
    bool m_previewWanted = false;

    VideoEncParam m_encoder;
    bool m_encoderMirror = false;
    int m_encoderRotation = 0;
    int m_beauty = 0;
    int m_whiteness = 0;
    int m_ruddiness = 0;

    ScreenCaptureSource m_shareSource;
    QRect m_shareRect;
    bool m_shareMouse = true;

    std::unique_ptr<AvDevices> m_devices;
    QString m_cameraId;
    QString m_micId;
    QString m_speakerId;
};

} // namespace av
