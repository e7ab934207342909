// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Building blocks of the engine's media branches, shared by its parts: bins made from a description and added to a
// pipeline, their named children, and the tap that hands audio buffers to the audio-data hook. Only files of the
// engine include this header.

#include "platform/av/GstCommon.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcAv)

namespace av {

class WebRtcPeer;

// Called on a streaming thread with a buffer of sound and its type (0: the captured microphone, 6: a remote stream).
using AudioDataHook = std::function<void(const QByteArray &pcm, int type)>;

// Adds a bin made from a description, or nullptr. The bin's "sink" pad is the sink of the element named "in" (else
// of the first element), its "src" pad the source of the element named "out", when there are such elements.
GstElement *addBin(GstElement *pipeline, const char *description);
// The bin's element of that name, or nullptr; the bin keeps it alive.
GstElement *child(GstElement *bin, const char *name);
void setCaps(GstElement *capsfilter, const QString &caps);
// Links source -> bin -> webrtcbin, logging which link failed.
bool linkBranch(GstElement *source, GstElement *bin, GstElement *webrtc);
// The element of that name in a peer's pipeline, or nullptr (also without a peer).
GstElement *findInPipeline(WebRtcPeer *peer, const char *name);
// Each buffer leaving the element goes to *hook (when set at that time) as that type. The hook must outlive the
// element's pipeline.
void tapAudio(GstElement *element, int type, const AudioDataHook *hook);

} // namespace av
