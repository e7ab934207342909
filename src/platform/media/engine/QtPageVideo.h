// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The page video player on Qt Multimedia: one network video at a time, painted in an ordinary widget, with sound.

#include "platform/media/MediaModule.h"

class QtPageVideo : public QObject, public mediamodule::PageVideo {
public:
    QtPageVideo(QWidget *viewParent, mediamodule::PageVideoEvents *events);
    ~QtPageVideo() override;

    [[nodiscard]] QWidget *view() const override;
    void setSource(const QUrl &url) override;
    [[nodiscard]] QUrl source() const override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    [[nodiscard]] qint64 position() const override;
    [[nodiscard]] qint64 duration() const override;
    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] bool hasFrame() const override;

private:
    struct Parts;
    mediamodule::PageVideoEvents *m_events;
    Parts *m_parts;
};
