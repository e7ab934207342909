// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Background music mixed into the sound the camera publisher sends: a file decoded beside the microphone's level meter
// (the element "level-local" of its pipeline) and mixed with the microphone behind it while it plays, with its
// progress, its end and its volume. The music
// lives in the publisher's pipeline: every call names the camera publisher's peer as it is now (nullptr: none), and
// the music is stopped before that peer goes.

#include <QObject>

#include <functional>
#include <memory>

namespace av {

class WebRtcPeer;

class BackgroundMusic : public QObject {
    Q_OBJECT
public:
    explicit BackgroundMusic(QObject *parent = nullptr);
    ~BackgroundMusic() override;

    // Replaces what plays. onBegin gets 0, or an error code when there is no microphone or the file cannot be read;
    // onProgress follows every half second and at the end; onComplete gets 0 at the end of the file.
    void play(WebRtcPeer *peer, const QString &path, std::function<void(int err)> onBegin,
              std::function<void(qint64 elapsedMs, qint64 totalMs)> onProgress,
              std::function<void(int err)> onComplete);
    void stop(WebRtcPeer *peer);
    // Stops the music because the sound it is mixed into stops, and tells its player so (later, from the loop).
    void interrupt(WebRtcPeer *peer);
    // 0 to 100; kept for the music played next.
    void setVolume(int volume);

private:
    struct Music;
    void startMusic(int generation);
    void finish(int generation);

    std::unique_ptr<Music> m_music;
    int m_volume = 50;
    int m_generation = 0;
};

} // namespace av
