// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// What the audio/video module (libvelmora-av.so, on GStreamer) offers the client: the one engine both audio/video
// paths run on. Only plain C++ interfaces and Qt's own types cross between the client and the module.

#include "platform/av/CloudAvClient.h"
#include "platform/av/LegacyAvStack.h"

#include <QObject>
#include <QUrl>

namespace av {

class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    // The older stack; its engine is also the newer path's cloud client.
    [[nodiscard]] virtual LegacyAvStack &legacy() = 0;
    [[nodiscard]] virtual CloudAvClient &cloud() = 0;
    // The room server's address, from the media-signature reply.
    virtual void setRoomServer(const QUrl &server) = 0;
};

class Module {
public:
    virtual ~Module() = default;
    [[nodiscard]] virtual MediaEngine *createEngine() = 0;
};

} // namespace av

#define VelmoraAvModule_iid "org.velmora.platform.AvModule/1"
Q_DECLARE_INTERFACE(av::Module, VelmoraAvModule_iid)
