// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/BackgroundMusic.h"

#include "platform/av/CloudAvClient.h"
#include "platform/av/MediaBranches.h"
#include "platform/av/WebRtcPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace av {

namespace {

// Runs fn on the streaming thread once the pad is held between two pieces of data, then lets the data go on to
// whatever the pad is linked to by then. Calls queued on one pad run in the order they were made.
void whenBlocked(GstPad *pad, std::function<void()> fn)
{
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
            (*static_cast<std::function<void()> *>(data))();
            return GST_PAD_PROBE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

// A reference of its own to a GStreamer object, for calls that may run later or never.
template <typename T> std::shared_ptr<T> held(T *object)
{
    return std::shared_ptr<T>(static_cast<T *>(gst_object_ref(object)), [](T *o) { gst_object_unref(o); });
}

} // namespace

struct BackgroundMusic::Music {
    GstElement *bin = nullptr;
    GstElement *pipeline = nullptr;
    QPointer<WebRtcPeer> peer;
    // The microphone's pad that the mixer is put behind while the music plays, and the mixer with its two inputs
    // (all with a reference).
    GstPad *tap = nullptr;
    GstElement *mixer = nullptr;
    GstPad *micPad = nullptr;
    GstPad *musicPad = nullptr;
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
    // The microphone's sound leaves its level meter straight for the encoder; only while music plays does a mixer
    // stand between the two, so that a live without music pays nothing for mixing.
    GstElement *level = findInPipeline(peer, "level-local");
    const QFileInfo file(path);
    if (!level || !file.isFile() || !file.isReadable()) {
        if (onBegin)
            onBegin(level ? ErrInvalidParams : ErrMediaFailed);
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

    // The mixer and the music go beside the level meter, in the same bin, so that they can be linked. The mixer's
    // output starts where the microphone's sound is when it comes in, not at zero.
    GstBin *micBin = GST_BIN(GST_OBJECT_PARENT(level));
    auto music = std::make_unique<Music>();
    music->bin = bin;
    music->pipeline = pipeline;
    music->peer = peer;
    music->onProgress = std::move(onProgress);
    music->onComplete = std::move(onComplete);
    music->tap = gst_element_get_static_pad(level, "src");
    music->mixer = GST_ELEMENT(gst_object_ref_sink(gst::make("audiomixer")));
    gst_util_set_object_arg(G_OBJECT(music->mixer), "start-time-selection", "first");
    music->micPad = gst_element_request_pad_simple(music->mixer, "sink_%u");
    music->musicPad = gst_element_request_pad_simple(music->mixer, "sink_%u");
    gst_bin_add(micBin, music->mixer);
    gst_bin_add(micBin, bin);
    GstPad *src = gst_element_get_static_pad(bin, "src");
    if (gst_pad_link(src, music->musicPad) != GST_PAD_LINK_OK)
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

    // Between two buffers of the microphone, the mixer goes in behind its level meter; then the music starts, from
    // the main loop.
    {
        GstPad *tap = music->tap;
        const auto mixer = held(music->mixer);
        const auto micPad = held(music->micPad);
        QPointer<BackgroundMusic> self(this);
        const int generation = music->generation;
        whenBlocked(tap, [tap, mixer, micPad, self, generation] {
            GstPad *next = gst_pad_get_peer(tap);
            if (!next)
                return;
            GstPad *mixed = gst_element_get_static_pad(mixer.get(), "src");
            gst_pad_unlink(tap, next);
            if (gst_pad_link(tap, GST_PAD(micPad.get())) != GST_PAD_LINK_OK
                || gst_pad_link(mixed, next) != GST_PAD_LINK_OK)
                qCWarning(lcAv) << "cannot put the mixer into the microphone's sound";
            gst_object_unref(mixed);
            gst_object_unref(next);
            gst_element_sync_state_with_parent(mixer.get());
            QMetaObject::invokeMethod(
                self,
                [self, generation] {
                    if (self)
                        self->startMusic(generation);
                },
                Qt::QueuedConnection);
        });
    }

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
    if (onBegin)
        onBegin(0);
}

void BackgroundMusic::startMusic(int generation)
{
    if (!m_music || m_music->generation != generation || !m_music->peer)
        return;
    // The file starts at zero; the live mix is already running.
    GstPad *src = gst_element_get_static_pad(m_music->bin, "src");
    GstClock *clock = gst_element_get_clock(m_music->pipeline);
    if (clock) {
        gst_pad_set_offset(src, gint64(gst_clock_get_time(clock) - gst_element_get_base_time(m_music->pipeline)));
        gst_object_unref(clock);
    }
    gst_object_unref(src);
    gst_element_sync_state_with_parent(m_music->bin);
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
    // The microphone goes straight to the encoder again.
    stop(m_music->peer);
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
        gst_bin_remove(GST_BIN(GST_OBJECT_PARENT(music->bin)), music->bin);
        gst_element_release_request_pad(music->mixer, music->musicPad);
        // Between two buffers of the microphone the mixer leaves again, after it has been put in (calls on one pad
        // run in order) and once it has stopped, so that nothing is on its way through it.
        GstPad *tap = music->tap;
        const auto mixer = held(music->mixer);
        const auto micPad = held(music->micPad);
        whenBlocked(tap, [tap, mixer, micPad] {
            gst_element_set_state(mixer.get(), GST_STATE_NULL);
            GstPad *mixed = gst_element_get_static_pad(mixer.get(), "src");
            GstPad *next = gst_pad_get_peer(mixed);
            gst_pad_unlink(tap, GST_PAD(micPad.get()));
            if (next) {
                gst_pad_unlink(mixed, next);
                if (gst_pad_link(tap, next) != GST_PAD_LINK_OK)
                    qCWarning(lcAv) << "cannot take the mixer out of the microphone's sound";
                gst_object_unref(next);
            }
            gst_object_unref(mixed);
            gst_element_release_request_pad(mixer.get(), GST_PAD(micPad.get()));
            if (GstObject *parent = gst_object_get_parent(GST_OBJECT(mixer.get()))) {
                gst_bin_remove(GST_BIN(parent), mixer.get());
                gst_object_unref(parent);
            }
        });
    }
    gst_object_unref(music->musicPad);
    gst_object_unref(music->micPad);
    gst_object_unref(music->mixer);
    gst_object_unref(music->tap);
}

void BackgroundMusic::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    if (m_music)
        g_object_set(child(m_music->bin, "bgmvolume"), "volume", m_volume / 100.0, nullptr);
}

} // namespace av
