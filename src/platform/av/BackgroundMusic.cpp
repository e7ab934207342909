// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/BackgroundMusic.h"

#include "platform/av/CloudAvClient.h"
#include "platform/av/MediaBranches.h"
#include "platform/av/WebRtcPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace av {

struct BackgroundMusic::Music {
    GstElement *bin = nullptr;
    GstElement *pipeline = nullptr;
    GstPad *mixerPad = nullptr;
    int generation = 0;
    bool finished = false;
    QTimer progress;
    std::function<void(qint64, qint64)> onProgress;
    std::function<void(int)> onComplete;
};

BackgroundMusic::BackgroundMusic(QObject *parent) : QObject(parent)
{ }

BackgroundMusic::~BackgroundMusic() = default;

void BackgroundMusic::play(WebRtcPeer *peer, const QString &path, std::function<void(int)> onBegin,
                           std::function<void(qint64, qint64)> onProgress, std::function<void(int)> onComplete)
{
    stop(peer);
    GstElement *mixer = findInPipeline(peer, "mix");
    const QFileInfo file(path);
    if (!mixer || !file.isFile() || !file.isReadable()) {
        if (onBegin)
            onBegin(mixer ? ErrInvalidParams : ErrMediaFailed);
        return;
    }
    GstElement *pipeline = peer->pipeline();
    // The decoder's pad appears once it knows the file; it is linked to the chain by hand.
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *decoder = gst::make("uridecodebin", "dec");
    gst_bin_add(GST_BIN(bin), decoder);
    GstElement *chain = addBin(bin, "audioconvert name=in ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
                                    "volume name=bgmvolume ! queue name=out");
    if (!chain) {
        gst_object_unref(bin);
        if (onBegin)
            onBegin(ErrMediaFailed);
        return;
    }
    GstPad *chainSrc = gst_element_get_static_pad(chain, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", chainSrc));
    gst_object_unref(chainSrc);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer data) {
                         GstPad *sink = gst_element_get_static_pad(GST_ELEMENT(data), "sink");
                         GstCaps *caps = gst_pad_query_caps(pad, nullptr);
                         const GstStructure *s = gst_caps_get_structure(caps, 0);
                         if (!gst_pad_is_linked(sink) && s && g_str_has_prefix(gst_structure_get_name(s), "audio/"))
                             gst_pad_link(pad, sink);
                         gst_caps_unref(caps);
                         gst_object_unref(sink);
                     }),
                     chain);
    gchar *uri = gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr);
    g_object_set(child(bin, "dec"), "uri", uri, nullptr);
    g_free(uri);
    g_object_set(child(bin, "bgmvolume"), "volume", m_volume / 100.0, nullptr);
    // Beside the mixer, in the same bin, so that the two can be linked.
    gst_bin_add(GST_BIN(GST_OBJECT_PARENT(mixer)), bin);

    auto music = std::make_unique<Music>();
    music->bin = bin;
    music->pipeline = pipeline;
    music->onProgress = std::move(onProgress);
    music->onComplete = std::move(onComplete);
    music->mixerPad = gst_element_request_pad_simple(mixer, "sink_%u");
    GstPad *src = gst_element_get_static_pad(bin, "src");
    // The file starts at zero; the live mix is already running.
    GstClock *clock = gst_element_get_clock(pipeline);
    if (clock) {
        gst_pad_set_offset(src, gint64(gst_clock_get_time(clock) - gst_element_get_base_time(pipeline)));
        gst_object_unref(clock);
    }
    if (gst_pad_link(src, music->mixerPad) != GST_PAD_LINK_OK)
        qCWarning(lcAv) << "cannot mix the music in";
    // The end of the file is the end of the music, not of the mix. A playback that has been replaced meanwhile
    // reports nothing (its generation is no longer the current one).
    music->generation = ++m_generation;
    struct End {
        BackgroundMusic *music;
        int generation;
    };
    gst_pad_add_probe(
        src, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
                return GST_PAD_PROBE_OK;
            const End end = *static_cast<End *>(data);
            QMetaObject::invokeMethod(
                end.music, [end] { end.music->finish(end.generation); }, Qt::QueuedConnection);
            return GST_PAD_PROBE_DROP;
        },
        new End{this, music->generation}, [](gpointer data) { delete static_cast<End *>(data); });
    gst_object_unref(src);
    Music *raw = music.get();
    music->progress.setInterval(500);
    connect(&music->progress, &QTimer::timeout, this, [this, raw] {
        if (m_music.get() != raw || !raw->onProgress)
            return;
        gint64 position = 0, duration = 0;
        if (gst_element_query_position(raw->bin, GST_FORMAT_TIME, &position)
            && gst_element_query_duration(raw->bin, GST_FORMAT_TIME, &duration) && duration > 0)
            raw->onProgress(std::min(position, duration) / GST_MSECOND, duration / GST_MSECOND);
    });
    music->progress.start();
    m_music = std::move(music);
    gst_element_sync_state_with_parent(bin);
    if (onBegin)
        onBegin(0);
}

void BackgroundMusic::finish(int generation)
{
    if (!m_music || m_music->generation != generation || m_music->finished)
        return;
    m_music->finished = true;
    m_music->progress.stop();
    const auto complete = m_music->onComplete;
    if (m_music->onProgress) {
        gint64 duration = 0;
        gst_element_query_duration(m_music->bin, GST_FORMAT_TIME, &duration);
        m_music->onProgress(duration / GST_MSECOND, duration / GST_MSECOND);
    }
    if (complete)
        complete(0);
}

void BackgroundMusic::interrupt(WebRtcPeer *peer)
{
    if (!m_music)
        return;
    const auto complete = m_music->finished ? nullptr : m_music->onComplete;
    stop(peer);
    if (complete)
        QMetaObject::invokeMethod(
            this, [complete] { complete(ErrMusicInterrupted); }, Qt::QueuedConnection);
}

void BackgroundMusic::stop(WebRtcPeer *peer)
{
    if (!m_music)
        return;
    std::unique_ptr<Music> music = std::move(m_music);
    music->progress.stop();
    // The music lives in the publisher's pipeline, which stopPublisher() keeps until the music is stopped.
    if (peer && music->pipeline == peer->pipeline()) {
        gst_element_set_state(music->bin, GST_STATE_NULL);
        GstElement *mixer = findInPipeline(peer, "mix");
        gst_bin_remove(GST_BIN(GST_OBJECT_PARENT(music->bin)), music->bin);
        if (mixer && music->mixerPad)
            gst_element_release_request_pad(mixer, music->mixerPad);
    }
    if (music->mixerPad)
        gst_object_unref(music->mixerPad);
}

void BackgroundMusic::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    if (m_music)
        g_object_set(child(m_music->bin, "bgmvolume"), "volume", m_volume / 100.0, nullptr);
}

} // namespace av
