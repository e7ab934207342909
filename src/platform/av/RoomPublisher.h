// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Publishes the member's camera and microphone, and the screen share, into the room: a publisher handle of its own
// for each on the engine's server session, joined under "c:<user id>" and "s:<user id>", its pipeline built from the
// local sources. Keeps on the server what is wanted (changes that come close together go out as one), and builds a
// publisher again when its connection fails or the server hangs it up. Completions learn the outcome once it is on
// the server.

#include "platform/av/MediaRoomSession.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace av {

class BeautyFilter;
class LocalSources;
class WebRtcPeer;

class RoomPublisher : public QObject {
    Q_OBJECT
public:
    struct Publisher {
        qint64 handle = 0;
        std::unique_ptr<WebRtcPeer> peer;
        std::shared_ptr<BeautyFilter> beauty; // the camera's, while its pipeline runs
        bool video = false;
        bool audio = false;
        bool running = false; // wanted on the server (joined or on its way)
        bool published = false; // the server answered the offer
        int generation = 0;
    };

    // Both must outlive the publisher.
    RoomPublisher(const MediaRoomSession &room, LocalSources &sources, QObject *parent = nullptr);
    ~RoomPublisher() override;

    // What is wanted; done gets 0 once it is on the server, or an error code.
    void setPublishing(bool video, bool audio, std::function<void(int err)> done = {});
    void setSharing(bool on, std::function<void(int err)> done = {});
    [[nodiscard]] bool wantsVideo() const { return m_wantVideo; }
    [[nodiscard]] bool wantsAudio() const { return m_wantAudio; }
    [[nodiscard]] bool wantsShare() const { return m_wantShare; }
    // Nothing is wanted any more; waiting completions get err.
    void withdraw(int err);

    // Brings the server in line with what is wanted, soon (once the member has entered the room).
    void schedulePublisherUpdate();
    void cancelUpdate();
    // Both publishers go (the server session goes); what is wanted stays.
    void stopAll();
    // The camera publisher is built again when it runs (a new device was chosen for what it sends).
    void restartCamera();

    // The server's candidates and hang-ups for the publishers' handles.
    [[nodiscard]] bool ownsHandle(qint64 handle) const;
    void addRemoteCandidate(qint64 handle, int mline, const QString &candidate);
    void onHangup(qint64 handle);

    [[nodiscard]] const Publisher &camera() const { return *m_camera; }

signals:
    // This member's own stream came or went on the server (kind: 'v' camera, 'a' audio, 's' share).
    void streamChanged(const QString &userId, char kind, bool available);
    // A publisher's peer was made (its pipeline built, not started): connect to its frames, levels and statistics.
    void peerCreated(av::WebRtcPeer *peer, bool share);
    // The camera publisher's pipeline is about to go.
    void cameraStopping();
    void error(int code, const QString &message);

private:
    void updatePublishers();
    void reconcile(Publisher &publisher, bool wanted, bool asWanted, bool share);
    void startPublisher(Publisher &publisher, bool share);
    void stopPublisher(Publisher &publisher);
    void republishLater(Publisher &publisher, int generation);

    const MediaRoomSession *m_room;
    LocalSources *m_sources;
    std::unique_ptr<Publisher> m_camera;
    std::unique_ptr<Publisher> m_share;
    QTimer m_publisherTimer;
    bool m_wantVideo = false;
    bool m_wantAudio = false;
    bool m_wantShare = false;
    QList<std::function<void(int)>> m_publishWaiters;
    QList<std::function<void(int)>> m_shareWaiters;
};

} // namespace av
