// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The other members of the room and their streams: who is present, whose camera, microphone and share are published
// (from the room's events, which the engine hands over), and the one subscription that carries every stream of
// theirs. The set of feeds it carries follows the members in place (changes that come close together go out as
// one); a subscription that ends is made again while feeds are wanted. Incoming streams get their decoding branches
// here: video to the peer's frames under the stream's key, sound to the speaker (or only measured) with its level.

#include "platform/av/MediaBranches.h"
#include "platform/av/MediaRoomSession.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

namespace av {

class JanusSubscription;
class WebRtcPeer;

class SubscriberSet : public QObject {
    Q_OBJECT
public:
    // room must outlive the set; audioDataHook gets each remote sound (type 6) and must outlive every subscription.
    SubscriberSet(const MediaRoomSession &room, bool playRemoteAudio, const AudioDataHook *audioDataHook,
                  QObject *parent = nullptr);
    ~SubscriberSet() override;

    // An event of the room (from the member's presence in it) and the publishers listed when it joined.
    void onRoomEvent(const QJsonObject &data);
    void addPublishers(const QJsonArray &publishers);
    // The members as last reported, by user id.
    [[nodiscard]] const QHash<QString, UserState> &users() const { return m_users; }

    // Brings the subscription in line with the feeds wanted, soon (once the member has entered the room).
    void scheduleSubscriptionUpdate();
    void dropSubscription();
    [[nodiscard]] JanusSubscription *subscription() const { return m_subscription.get(); }
    // The server's events and candidates for the subscription's handle.
    [[nodiscard]] bool ownsHandle(qint64 handle) const;
    void onSubscriptionEvent(const QJsonObject &data, const QJsonObject &jsep);
    void addRemoteCandidate(qint64 handle, int mline, const QString &candidate);

    // The server session went: the subscription and the members' streams go (and are reported gone). The members
    // stay as they were until the room, joined again, lists who is still there (rejoined()).
    void reset();
    // The room's join reply has been read after a reset: members no longer there are reported gone.
    void rejoined();
    // The room is left: the same, reporting nothing.
    void leave();

    // The sound server's sink that streams starting from now on play to ("" the default).
    void setSpeakerSink(const QString &sink);
    // How often each remote sound's level is measured (0: not at all), for streams starting from now on.
    void setLevelInterval(int intervalMs);
    // A muted member's sound is played (and handed to the audio-data hook) as silence, its streams now and later
    // alike, until it is unmuted.
    void muteAudioOf(const QString &userId, bool mute);
    [[nodiscard]] bool isAudioMuted(const QString &userId) const;

signals:
    // Every member whose state may have changed, with its state before and now.
    void userChanged(const QString &userId, const av::UserState &was, const av::UserState &is);
    // The subscription's peer was made: connect to its frames, levels and statistics.
    void peerCreated(av::WebRtcPeer *peer);

private:
    struct Feed {
        qint64 id = 0;
        QString userId;
        bool share = false;
        bool video = false;
        bool audio = false;
    };

    void removeFeed(qint64 feedId);
    void updateUsers();
    void reportUsers(const QHash<QString, UserState> &now);
    [[nodiscard]] QSet<qint64> wantedFeeds() const;
    void updateSubscription();
    void onSubscriptionPeer(JanusSubscription *subscription, WebRtcPeer *peer);
    void onSubscriberPad(JanusSubscription *subscription, WebRtcPeer *peer, GstPad *pad, int mline, quint32 ssrc);
    void watchKeyFrameRequests(JanusSubscription *subscription, GstPad *pad, quint32 ssrc);
    // Under m_speakerMutex: the sound branches that are gone from their pipeline are let go.
    void forgetReleasedSounds();
    void forgetAllSounds();

    const MediaRoomSession *m_room;
    const bool m_playRemoteAudio;
    const AudioDataHook *m_audioDataHook;
    int m_levelIntervalMs = 0;

    QHash<qint64, Feed> m_feeds; // publishers with streams, by feed id
    QHash<qint64, QString> m_participants; // every "c:" participant by id
    QHash<QString, UserState> m_users; // reported state per user id
    bool m_rejoining = false; // after a reset, until the room's join reply has been read

    QTimer m_subscriptionTimer;
    std::unique_ptr<JanusSubscription> m_subscription;
    bool m_rebuiltAfterOfferFailure = false;
    int m_subscriptionGeneration = 0; // counts the subscriptions made, so that a late report of an old one is ignored
    std::unique_ptr<QMutex> m_speakerMutex;
    QString m_speakerSink; // read on the streaming thread under m_speakerMutex
    // Under m_speakerMutex as well: the muted members, and each sound branch (held) with its member.
    QSet<QString> m_mutedAudio;
    struct Sound {
        QString userId;
        GstElement *bin = nullptr;
    };
    QList<Sound> m_sounds;
};

} // namespace av
