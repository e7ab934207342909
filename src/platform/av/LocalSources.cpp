// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/LocalSources.h"

#include "platform/av/BeautyFilter.h"
#include "platform/av/MediaRoomSession.h"
#include "platform/av/WebRtcPeer.h"
#include "platform/av/WindowSources.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSysInfo>

#include <gst/app/gstappsrc.h>

#include <chrono>
#include <thread>

namespace av {

namespace {

// A shared window, read frame by frame on the share's capture thread (the appsrc's streaming thread): five pictures
// a second, each the window as far as it is on the screen, the rest as it last showed. A window partly off the screen
// goes on being sent.
struct WindowCapture {
    explicit WindowCapture(quint64 window) : frames(window) { }
    WindowFrames frames;
    QSize size;
    std::chrono::steady_clock::time_point last;
};

constexpr std::chrono::milliseconds kWindowFrameInterval(200);

void pushWindowFrame(GstAppSrc *source, guint, gpointer data)
{
    auto *capture = static_cast<WindowCapture *>(data);
    if (capture->last != std::chrono::steady_clock::time_point())
        std::this_thread::sleep_until(capture->last + kWindowFrameInterval);
    capture->last = std::chrono::steady_clock::now();
    QImage frame = capture->frames.next();
    if (frame.isNull()) {
        // Nothing of the window could be read yet: a black picture keeps the share going.
        frame = QImage(QSize(16, 16), QImage::Format_RGB32);
        frame.fill(Qt::black);
    }
    if (frame.size() != capture->size) {
        capture->size = frame.size();
        const char *format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "BGRx" : "xRGB";
        GstCaps *caps =
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, frame.width(),
                                "height", G_TYPE_INT, frame.height(), "framerate", GST_TYPE_FRACTION, 5, 1, nullptr);
        gst_app_src_set_caps(source, caps);
        gst_caps_unref(caps);
    }
    const auto bytes = gsize(frame.sizeInBytes());
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, frame.constBits(), bytes);
    gst_app_src_push_buffer(source, buffer);
}

GstElement *makeWindowSource(quint64 window)
{
    GstElement *source = gst::make("appsrc");
    if (!source)
        return nullptr;
    g_object_set(source, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &pushWindowFrame;
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, new WindowCapture(window),
                              [](gpointer data) { delete static_cast<WindowCapture *>(data); });
    return source;
}

DeviceInfo current(const QList<DeviceInfo> &devices, const QString &id)
{
    for (const DeviceInfo &d : devices)
        if (d.id == id)
            return d;
    return devices.isEmpty() ? DeviceInfo{} : devices.first();
}

} // namespace

LocalSources::LocalSources(bool useDevices, bool toneWhenNoMicrophone, const AudioDataHook *audioDataHook)
    : m_useDevices(useDevices), m_toneWhenNoMicrophone(toneWhenNoMicrophone), m_audioDataHook(audioDataHook)
{ }

LocalSources::~LocalSources() = default;

QSize resolutionSize(int resolution)
{
    switch (resolution) {
    case Resolution160x160:
        return {160, 160};
    case Resolution320x180:
        return {320, 180};
    case Resolution320x240:
        return {320, 240};
    case Resolution480x480:
        return {480, 480};
    case Resolution640x360:
        return {640, 360};
    case Resolution640x480:
        return {640, 480};
    case Resolution960x540:
        return {960, 540};
    case Resolution1280x720:
        return {1280, 720};
    default:
        return {};
    }
}

// ---- camera and microphone ------------------------------------------------------------------------------------------

GstElement *LocalSources::deviceSource(int kindValue, const QString &chosen)
{
    if (!m_useDevices || m_devicesFailed)
        return nullptr;
    const auto kind = AvDevices::Kind(kindValue);
    GstElement *source = devices().createElement(kind, chosen.isEmpty() ? devices().first(kind).id : chosen);
    m_usingDevices |= source != nullptr;
    return source;
}

bool LocalSources::buildCameraPipeline(WebRtcPeer &peer, bool video, bool audio, const QString &userId,
                                       std::shared_ptr<BeautyFilter> &beauty)
{
    GstElement *pipeline = peer.pipeline();
    m_cameraPeer = &peer;
    m_usingDevices = false;
    if (video) {
        GstElement *source = deviceSource(int(AvDevices::Kind::Camera), m_cameraId);
        const bool generated = !source;
        if (generated) {
            source = gst::make("videotestsrc");
            g_object_set(source, "is-live", TRUE, nullptr);
        }
        GstElement *bin = addBin(
            pipeline,
            "videoconvert name=in ! videoscale ! videorate ! capsfilter name=rawcaps ! textoverlay name=label "
            "valignment=top "
            "halignment=left font-desc=\"Sans 16\" ! clockoverlay name=clock valignment=bottom halignment=right "
            "time-format=\"%H:%M:%S\" font-desc=\"Sans 14\" ! videoconvert ! video/x-raw,format=I420 ! "
            "identity name=beauty ! tee name=t "
            "t. ! valve name=previewgate ! queue leaky=downstream max-size-buffers=2 ! videoconvertscale ! "
            "appsink name=preview "
            "t. ! queue leaky=downstream max-size-buffers=2 ! videoflip name=mirror ! videoflip name=rotate ! "
            "vp8enc name=enc deadline=1 cpu-used=8 keyframe-max-dist=30 error-resilient=default threads=1 ! "
            "rtpvp8pay ! capsfilter name=out caps=\"application/x-rtp,media=video,encoding-name=VP8,payload=96\"");
        if (!bin) {
            gst_object_unref(source);
            return false;
        }
        g_object_set(child(bin, "label"), "text", userId.toUtf8().constData(), "silent", !generated, nullptr);
        g_object_set(child(bin, "clock"), "silent", !generated, nullptr);
        g_object_set(child(bin, "previewgate"), "drop", !m_previewWanted, nullptr);
        peer.attachVideoSink(keyFor(QString(), false), child(bin, "preview"));
        beauty = std::make_shared<BeautyFilter>();
        m_cameraBeauty = beauty;
        BeautyFilter::attach(child(bin, "beauty"), beauty);
        gst_bin_add(GST_BIN(pipeline), source);
        if (!linkBranch(source, bin, peer.webrtc()))
            return false;
    }
    if (audio) {
        GstElement *source = deviceSource(int(AvDevices::Kind::Microphone), m_micId);
        if (!source) {
            source = gst::make("audiotestsrc");
            g_object_set(source, "is-live", TRUE, nullptr);
            if (m_toneWhenNoMicrophone)
                g_object_set(source, "volume", 0.3, nullptr);
            else
                gst_util_set_object_arg(G_OBJECT(source), "wave", "silence");
        }
        GstElement *bin = addBin(
            pipeline, "audioconvert name=in ! audioresample ! audio/x-raw,rate=48000,channels=1 ! volume name=mic ! "
                      "level name=level-local ! audioconvert ! audioresample ! "
                      "opusenc bitrate=32000 ! rtpopuspay ! capsfilter name=out "
                      "caps=\"application/x-rtp,media=audio,encoding-name=OPUS,payload=111\"");
        if (!bin) {
            gst_object_unref(source);
            return false;
        }
        g_object_set(child(bin, "mic"), "mute", m_muted, nullptr);
        peer.makeLevel(QStringLiteral("level-local"), m_levelIntervalMs, child(bin, "level-local"));
        tapAudio(child(bin, "mic"), 0, m_audioDataHook);
        gst_bin_add(GST_BIN(pipeline), source);
        if (!linkBranch(source, bin, peer.webrtc()))
            return false;
    }
    applyEncoderSettings();
    applyBeauty();
    return true;
}

bool LocalSources::usingDevices() const
{
    return m_usingDevices;
}

void LocalSources::markDevicesFailed()
{
    m_devicesFailed = true;
}

void LocalSources::setEncoderParam(const VideoEncParam &param)
{
    m_encoder = param;
    applyEncoderSettings();
}

void LocalSources::setEncoderMirror(bool mirror)
{
    m_encoderMirror = mirror;
    applyEncoderSettings();
}

void LocalSources::setEncoderRotation(int rotation)
{
    m_encoderRotation = rotation == 2 ? 2 : 0;
    applyEncoderSettings();
}

void LocalSources::setBeautyStyle(int beauty, int whiteness, int ruddiness)
{
    m_beauty = beauty;
    m_whiteness = whiteness;
    m_ruddiness = ruddiness;
    applyBeauty();
}

void LocalSources::setPreviewWanted(bool wanted)
{
    m_previewWanted = wanted;
    if (GstElement *gate = findInPipeline(m_cameraPeer, "previewgate"))
        g_object_set(gate, "drop", !wanted, nullptr);
}

void LocalSources::applyEncoderSettings()
{
    WebRtcPeer *peer = m_cameraPeer;
    if (GstElement *caps = findInPipeline(peer, "rawcaps")) {
        QSize size = resolutionSize(m_encoder.videoResolution);
        if (!size.isValid())
            size = {640, 360};
        if (m_encoder.resMode == 1)
            size.transpose();
        setCaps(caps, QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(std::clamp(m_encoder.videoFps, 1, 60)));
    }
    if (GstElement *enc = findInPipeline(peer, "enc"))
        g_object_set(enc, "target-bitrate", std::clamp(m_encoder.videoBitrate, 50, 10000) * 1000, nullptr);
    if (GstElement *mirror = findInPipeline(peer, "mirror"))
        gst_util_set_object_arg(G_OBJECT(mirror), "video-direction", m_encoderMirror ? "horiz" : "identity");
    if (GstElement *rotate = findInPipeline(peer, "rotate"))
        gst_util_set_object_arg(G_OBJECT(rotate), "video-direction", m_encoderRotation == 2 ? "180" : "identity");
}

void LocalSources::applyBeauty()
{
    if (const std::shared_ptr<BeautyFilter> filter = m_cameraBeauty.lock()) {
        filter->setLevel(m_beauty);
        filter->setTone(m_whiteness, m_ruddiness);
    }
}

void LocalSources::setMuted(bool mute)
{
    m_muted = mute;
    if (GstElement *mic = findInPipeline(m_cameraPeer, "mic"))
        g_object_set(mic, "mute", mute, nullptr);
}

void LocalSources::setLevelInterval(int intervalMs)
{
    m_levelIntervalMs = intervalMs;
}

// ---- screen share ---------------------------------------------------------------------------------------------------

QList<ScreenCaptureSource> LocalSources::screenCaptureSources(QSize thumbnailSize, QSize iconSize)
{
    QList<ScreenCaptureSource> sources;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *screen = screens.at(i);
        const QImage grab = screen->grabWindow(0).toImage();
        ScreenCaptureSource source;
        source.type = ScreenCaptureSource::Screen;
        source.name = QStringLiteral("屏幕 %1").arg(i + 1); // by its number: the system's names are connector names
        source.thumbnail =
            grab.isNull() ? QImage() : grab.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        source.icon = grab.isNull() ? QImage() : grab.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        source.sourceId = i;
        sources.append(source);
    }
    sources.append(windowCaptureSources(thumbnailSize, iconSize));
    return sources;
}

void LocalSources::selectShareTarget(const ScreenCaptureSource &source, QRect rect, bool captureMouse)
{
    m_shareSource = source;
    m_shareRect = rect;
    m_shareMouse = captureMouse;
}

bool LocalSources::buildSharePipeline(WebRtcPeer &peer, const QString &userId)
{
    GstElement *pipeline = peer.pipeline();
    GstElement *source = nullptr;
    // Screens can be captured on X11 only; elsewhere the share is a plain moving pattern.
    const quint64 window = windowIdOf(m_shareSource);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window) {
        // A window is captured by its id, wherever it moves, also while a part of it is off the screen.
        source = makeWindowSource(window);
    } else if (QGuiApplication::platformName() == QLatin1String("xcb") && gst::hasElement("ximagesrc")) {
        // A screen as its area of the root window.
        source = gst::make("ximagesrc");
        g_object_set(source, "use-damage", FALSE, "show-pointer", m_shareMouse, nullptr);
        QRect area = m_shareRect;
        const QList<QScreen *> screens = QGuiApplication::screens();
        const int index = m_shareSource.sourceId.toInt();
        if (area.isEmpty() && index >= 0 && index < screens.size())
            area = screens.at(index)->geometry();
        if (!area.isEmpty())
            g_object_set(source, "startx", guint(area.left()), "starty", guint(area.top()), "endx", guint(area.right()),
                         "endy", guint(area.bottom()), nullptr);
    } else {
        source = gst::make("videotestsrc");
        g_object_set(source, "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
    }
    if (!source)
        return false;
    GstElement *bin = addBin(
        pipeline,
        "videoconvert name=in ! videoscale ! videorate ! video/x-raw,width=1280,height=720,framerate=5/1 ! tee name=t "
        "t. ! valve name=previewgate ! queue leaky=downstream max-size-buffers=2 ! videoconvertscale ! "
        "appsink name=preview "
        "t. ! queue leaky=downstream max-size-buffers=2 ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=10 "
        "target-bitrate=1000000 threads=1 ! rtpvp8pay ! "
        "capsfilter name=out caps=\"application/x-rtp,media=video,encoding-name=VP8,payload=96\"");
    if (!bin) {
        gst_object_unref(source);
        return false;
    }
    // The share's own preview is converted only while a view shows it.
    peer.attachVideoSink(keyFor(userId, true), child(bin, "preview"), child(bin, "previewgate"));
    gst_bin_add(GST_BIN(pipeline), source);
    return linkBranch(source, bin, peer.webrtc());
}

// ---- devices --------------------------------------------------------------------------------------------------------

AvDevices &LocalSources::devices()
{
    if (!m_devices)
        m_devices = std::make_unique<AvDevices>();
    return *m_devices;
}

QList<DeviceInfo> LocalSources::devicesList(AvDevices::Kind kind)
{
    return devices().list(kind);
}

QString &LocalSources::chosen(AvDevices::Kind kind)
{
    return kind == AvDevices::Kind::Camera ? m_cameraId : kind == AvDevices::Kind::Microphone ? m_micId : m_speakerId;
}

DeviceInfo LocalSources::currentDevice(AvDevices::Kind kind)
{
    return current(devicesList(kind), chosen(kind));
}

bool LocalSources::chooseDevice(AvDevices::Kind kind, const QString &id)
{
    QString &slot = chosen(kind);
    if (id == slot)
        return false;
    slot = id;
    if (kind != AvDevices::Kind::Speaker)
        m_devicesFailed = false;
    return true;
}

} // namespace av
