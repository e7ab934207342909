// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The audio/video module's entry: the GStreamer engine behind the client's audio/video interfaces.

#include "platform/av/AvModule.h"
#include "platform/av/GstLegacyAvStack.h"

namespace {

// Gives the client a media engine through a Qt plugin: the plugin object makes engines on request,
// and each engine answers both of its interfaces from the one GStreamer stack it holds by value.
class GstMediaEngine : public av::MediaEngine {
public:
    av::LegacyAvStack &legacy() override { return m_stack; }
    av::CloudAvClient &cloud() override { return m_stack.engine(); }
    void setRoomServer(const QUrl &server) override { m_stack.engine().setRoomServer(server); }

private:
    av::GstLegacyAvStack m_stack;
};

} // namespace

class AvModulePlugin : public QObject, public av::Module {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmoraAvModule_iid)
    Q_INTERFACES(av::Module)
public:
    // Keeps no pointer to the new engine, so deleting it falls to the caller.
    av::MediaEngine *createEngine() override { return new GstMediaEngine; }
};

#include "AvModulePlugin.moc"
