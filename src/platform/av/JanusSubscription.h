// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one subscriber connection with the room media server that carries every other member's streams. The set of
// feeds changes in place: new feeds are subscribed and gone ones unsubscribed on the same connection (the server
// renegotiates it), so the streams already flowing are never cut. One change is on its way at a time; changes
// that come meanwhile are gathered and sent together once it is done. When the server drops a feed by itself (its
// publisher left), its offer without that feed is answered the same way, and the decoding branches of streams that
// are gone are released. A change that reaches the server while its own offer waits for an answer is put off by the
// server: that offer is answered, and the change's offer follows. A connection whose streams are all gone is not
// renegotiated but ends, as does one that fails.
//
// The owner routes the server's events and candidates for handle() here, builds the decoding branches when the peer
// reports an incoming pad (stream() tells what it carries), and makes a new subscription after ended() when it
// wants feeds.

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace av {

class JanusConnection;
class WebRtcPeer;

class JanusSubscription : public QObject {
    Q_OBJECT
public:
    struct Stream {
        qint64 feed = 0;
        QString display; // the publisher's display name
        bool audio = false;
    };

    // roomToken lets its holder into the room (a credential: never logged).
    JanusSubscription(JanusConnection *janus, quint32 room, const QString &roomToken, qint64 privateId,
                      bool loopbackOnly, QObject *parent = nullptr);
    ~JanusSubscription() override;

    // The feeds to carry. The first non-empty set joins; later ones subscribe and unsubscribe the difference.
    void setFeeds(const QSet<qint64> &feeds);
    // Feeds that the server carries on the connection now (from its last offer).
    [[nodiscard]] QSet<qint64> carried() const { return m_carried; }

    [[nodiscard]] qint64 handle() const { return m_handle; }
    // The connection could not take an offer of the server (and ended).
    [[nodiscard]] bool offerFailed() const { return m_offerFailed; }
    [[nodiscard]] WebRtcPeer *peer() const { return m_peer.get(); }
    // The stream an incoming pad carries, by its SSRC as the server's offer lists it (the receiving side may give
    // a stream that takes over an m-line to another m-line of the same codec), else by its m-line; a stream
    // without a feed when neither is known. Safe on any thread.
    [[nodiscard]] Stream stream(quint32 ssrc, int mline) const;

    // An event of the server for handle() that answers no request of ours.
    void onEvent(const QJsonObject &data, const QJsonObject &jsep);
    void addRemoteCandidate(int mline, const QString &candidate);
    // The decoder of the stream with this SSRC cannot decode: its publisher is asked for a key frame (at most once
    // a second per feed).
    void requestKeyFrame(quint32 ssrc);

signals:
    // The connection's peer was made; its incoming pads follow once it starts. Connect before returning.
    void peerCreated(av::WebRtcPeer *peer);
    // Every stream is gone, the server refused the subscription, the connection could not take the server's offer,
    // or the connection failed: the owner deletes this and makes a new one when it wants feeds. Emitted from inside
    // the subscription's own work: connect it queued.
    void ended();

private:
    void pump();
    void onAttached(qint64 handle);
    void send(const QJsonObject &request, const QSet<qint64> &adding);
    void onAnswer(const QJsonObject &reply, const QSet<qint64> &adding);
    // Takes what the server says the connection carries; false when that is nothing (and the subscription ends).
    bool takeStreams(const QJsonArray &streams);
    void takeOffer(const QString &sdp);
    void takeSsrcs(const QString &sdp);
    void finished();
    void takeHeldOffer();
    void askServerForKeyFrames(const QSet<qint64> &feeds);
    void end(const char *why);

    QPointer<JanusConnection> m_janus;
    quint32 m_room = 0;
    QString m_roomToken;
    qint64 m_privateId = 0;
    bool m_loopbackOnly = true;

    qint64 m_handle = 0;
    bool m_attaching = false;
    bool m_joined = false;
    bool m_ended = false;
    bool m_offerFailed = false;
    QSet<qint64> m_keyFramesFor; // feeds added by the change on its way: their senders are asked for a key frame
    QHash<qint64, QStringList> m_videoMids; // the m-line ids of each feed's video streams, from the server's list
    QHash<qint64, QElapsedTimer> m_keyFrameAsked; // per feed, when its publisher was last asked
    qint64 m_offerVersion = 0; // of the latest offer of the server taken
    bool m_busy = false; // a request or an offer of the server is on its way
    QJsonObject m_heldOffer; // an offer of the server that came while a request or another offer was on its way
    bool m_offerOwed = false; // the server took a change and puts its offer off until its previous one is answered
    QSet<qint64> m_owedFor; // the feeds that change adds
    QTimer m_owedOfferTimer;
    QSet<qint64> m_wanted;
    QSet<qint64> m_carried;
    QSet<qint64> m_skipped; // asked for and not carried by the server: not asked again until the set changes
    int m_failures = 0;
    QTimer m_retry;

    std::unique_ptr<WebRtcPeer> m_peer;
    mutable QMutex m_streamsMutex;
    QHash<int, Stream> m_streams; // by m-line
    QHash<quint32, Stream> m_streamsBySsrc;
    QSet<int> m_mlinesWithSsrcs; // m-lines whose streams the offer names by SSRC
};

} // namespace av
