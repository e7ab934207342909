// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The recording player on Qt Multimedia, shown in a view of its own with the controls a player shows.

#include "platform/media/MediaModule.h"

#include <memory>

class QtPlayback : public QObject, public mediamodule::Playback {
public:
    explicit QtPlayback(mediamodule::PlaybackEvents *events);
    ~QtPlayback() override;

    QWidget *view(QWidget *parent) override;
    void setSource(const QUrl &url) override;
    [[nodiscard]] QUrl source() const override;
    void play() override;
    void pause() override;
    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] double position() const override;
    [[nodiscard]] double duration() const override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    [[nodiscard]] double volume() const override;
    void setMuted(bool muted) override;
    [[nodiscard]] bool isMuted() const override;
    void setFullScreen(bool fullScreen) override;
    [[nodiscard]] bool isFullScreen() const override;

private:
    struct Private;
    mediamodule::PlaybackEvents *m_events;
    std::unique_ptr<Private> d;
};
