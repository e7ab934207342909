// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/AvDevices.h"

namespace av {

namespace {

// The GStreamer class names serve twice: as the monitor's filters in the constructor and to sort
// its devices by kind in list() and find().
const char *deviceClass(AvDevices::Kind kind)
{
    switch (kind) {
    case AvDevices::Kind::Camera:
        return "Video/Source";
    case AvDevices::Kind::Microphone:
        return "Audio/Source";
    case AvDevices::Kind::Speaker:
        return "Audio/Sink";
    }
    return "";
}

QString deviceId(GstDevice *device)
{
    GstStructure *properties = gst_device_get_properties(device);
    QString id;
    if (properties) {
        for (const char *key : {"api.v4l2.path", "device.path", "node.name", "device.name", "alsa.card_name"}) {
            if (const char *value = gst_structure_get_string(properties, key)) {
                id = QString::fromUtf8(value);
                break;
            }
        }
        gst_structure_free(properties);
    }
    // Covers a device without any of these properties and one whose first match is an empty
    // string, since the loop stops there too.
    if (id.isEmpty()) {
        gchar *name = gst_device_get_display_name(device);
        id = QString::fromUtf8(name);
        g_free(name);
    }
    return id;
}

} // namespace

AvDevices::AvDevices()
{
    gst::ensureInit();
    m_monitor = gst_device_monitor_new();
    // A device needs to match only one of the filters; null caps leave its formats open.
    for (Kind kind : {Kind::Camera, Kind::Microphone, Kind::Speaker})
        gst_device_monitor_add_filter(m_monitor, deviceClass(kind), nullptr);
}

AvDevices::~AvDevices()
{
    gst_object_unref(m_monitor);
}

QList<DeviceInfo> AvDevices::list(Kind kind)
{
    QList<DeviceInfo> result;
    GList *devices = gst_device_monitor_get_devices(m_monitor);
    for (GList *item = devices; item; item = item->next) {
        auto *device = static_cast<GstDevice *>(item->data);
        // The monitor returns cameras, microphones and speakers together, so the kind is checked
        // again here.
        if (gst_device_has_classes(device, deviceClass(kind))) {
            gchar *name = gst_device_get_display_name(device);
            result.append({QString::fromUtf8(name), deviceId(device)});
            g_free(name);
        }
    }
    // The list holds a reference to each device, released together with its nodes.
    g_list_free_full(devices, gst_object_unref);
    return result;
}

DeviceInfo AvDevices::first(Kind kind)
{
    const QList<DeviceInfo> devices = list(kind);
    return devices.isEmpty() ? DeviceInfo{} : devices.first();
}

GstDevice *AvDevices::find(Kind kind, const QString &id)
{
    GstDevice *found = nullptr;
    GList *devices = gst_device_monitor_get_devices(m_monitor);
    for (GList *item = devices; item && !found; item = item->next) {
        auto *device = static_cast<GstDevice *>(item->data);
        // Takes a reference of its own, since freeing the list below drops the list's; the caller
        // must release it.
        if (gst_device_has_classes(device, deviceClass(kind)) && deviceId(device) == id)
            found = GST_DEVICE(gst_object_ref(device));
    }
    g_list_free_full(devices, gst_object_unref);
    return found;
}

// Null for an empty id, for a device that is no longer present and when GStreamer cannot make the
// element. A new element comes with a floating reference, which the bin it is added to takes over.
GstElement *AvDevices::createElement(Kind kind, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    GstDevice *device = find(kind, id);
    if (!device)
        return nullptr;
    GstElement *element = gst_device_create_element(device, nullptr);
    gst_object_unref(device);
    return element;
}

} // namespace av
