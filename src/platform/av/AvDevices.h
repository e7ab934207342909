// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Cameras, microphones and speakers as GStreamer's device monitor lists them. A device's id is its system path or
// node name, stable across listings, so a choice is kept by id.

#include "platform/av/CloudAvClient.h"
#include "platform/av/GstCommon.h"

namespace av {

class AvDevices {
public:
    enum class Kind { Camera, Microphone, Speaker };

    AvDevices();
    ~AvDevices();

    [[nodiscard]] QList<DeviceInfo> list(Kind kind);
    // A new source or sink element for the device, or nullptr when it is gone.
    [[nodiscard]] GstElement *createElement(Kind kind, const QString &id);
    // The first device of a kind, or an empty id.
    [[nodiscard]] DeviceInfo first(Kind kind);

private:
    GstDevice *find(Kind kind, const QString &id);
    GstDeviceMonitor *m_monitor = nullptr;
};

} // namespace av
