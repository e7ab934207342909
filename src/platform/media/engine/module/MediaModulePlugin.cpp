// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The playback module's entry: the recording player and the page video player on Qt Multimedia.

#include "platform/media/MediaModule.h"
#include "platform/media/engine/QtPageVideo.h"
#include "platform/media/engine/QtPlayback.h"

class MediaModulePlugin : public QObject, public mediamodule::Module {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmoraMediaModule_iid)
    Q_INTERFACES(mediamodule::Module)
public:
    mediamodule::Playback *createPlayback(mediamodule::PlaybackEvents *events) override
    {
        return new QtPlayback(events);
    }
    mediamodule::PageVideo *createPageVideo(QWidget *viewParent, mediamodule::PageVideoEvents *events) override
    {
        return new QtPageVideo(viewParent, events);
    }
};

#include "MediaModulePlugin.moc"
