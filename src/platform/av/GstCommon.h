// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// GStreamer for the engine's own sources. GLib's headers name a member "signals", which Qt defines as a keyword, so
// they are included with that keyword switched off. Only files of the engine include this header.

#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>
#pragma pop_macro("signals")

#include <QString>

namespace av::gst {

// Initialises GStreamer once per process.
void ensureInit();

// Makes an element, or nullptr when its plug-in is not installed.
GstElement *make(const char *factory, const char *name = nullptr);
[[nodiscard]] bool hasElement(const char *factory);

// Owns one reference of a GstObject-like pointer.
template <typename T> struct Ref {
    T *p = nullptr;
    Ref() = default;
    explicit Ref(T *owned) : p(owned) { }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    Ref(Ref &&o) noexcept : p(o.p) { o.p = nullptr; }
    Ref &operator=(Ref &&o) noexcept
    {
        reset();
        p = o.p;
        o.p = nullptr;
        return *this;
    }
    ~Ref() { reset(); }
    void reset()
    {
        if (p)
            gst_object_unref(p);
        p = nullptr;
    }
    T *get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace av::gst
