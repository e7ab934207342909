// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/MediaBranches.h"

#include "platform/av/WebRtcPeer.h"

Q_LOGGING_CATEGORY(lcAv, "velmora.av")

namespace av {

GstElement *addBin(GstElement *pipeline, const char *description)
{
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description, FALSE, &error);
    if (!bin) {
        qCWarning(lcAv) << "cannot build media branch:" << (error ? error->message : "");
        g_clear_error(&error);
        return nullptr;
    }
    g_clear_error(&error);
    for (const auto &[element, pad] : {std::pair{"in", "sink"}, std::pair{"out", "src"}}) {
        GstElement *e = gst_bin_get_by_name(GST_BIN(bin), element);
        if (!e)
            continue;
        if (GstPad *target = gst_element_get_static_pad(e, pad)) {
            gst_element_add_pad(bin, gst_ghost_pad_new(pad, target));
            gst_object_unref(target);
        }
        gst_object_unref(e);
    }
    gst_bin_add(GST_BIN(pipeline), bin);
    return bin;
}

GstElement *child(GstElement *bin, const char *name)
{
    GstElement *element = gst_bin_get_by_name(GST_BIN(bin), name);
    if (element)
        gst_object_unref(element); // the bin keeps it alive
    return element;
}

void setCaps(GstElement *capsfilter, const QString &caps)
{
    GstCaps *c = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(capsfilter, "caps", c, nullptr);
    gst_caps_unref(c);
}

bool linkBranch(GstElement *source, GstElement *bin, GstElement *webrtc)
{
    if (!gst_element_link(source, bin)) {
        qCWarning(lcAv) << "cannot link the source of" << GST_OBJECT_NAME(bin);
        return false;
    }
    if (!gst_element_link(bin, webrtc)) {
        qCWarning(lcAv) << "cannot link" << GST_OBJECT_NAME(bin) << "to the connection";
        return false;
    }
    return true;
}

GstElement *findInPipeline(WebRtcPeer *peer, const char *name)
{
    if (!peer)
        return nullptr;
    GstElement *element = gst_bin_get_by_name(GST_BIN(peer->pipeline()), name);
    if (element)
        gst_object_unref(element);
    return element;
}

void tapAudio(GstElement *element, int type, const AudioDataHook *hook)
{
    // On a streaming thread: each buffer leaving the element goes to the audio-data hook as that type.
    struct Tap {
        const AudioDataHook *hook;
        int type;
    };
    GstPad *pad = gst_element_get_static_pad(element, "src");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            const auto *tap = static_cast<Tap *>(data);
            if (!*tap->hook)
                return GST_PAD_PROBE_OK;
            GstMapInfo map;
            GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                (*tap->hook)(QByteArray(reinterpret_cast<const char *>(map.data), qsizetype(map.size)), tap->type);
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        new Tap{hook, type}, [](gpointer data) { delete static_cast<Tap *>(data); });
    gst_object_unref(pad);
}

} // namespace av
