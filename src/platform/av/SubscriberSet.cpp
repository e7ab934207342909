// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/SubscriberSet.h"

#include "platform/av/JanusConnection.h"
#include "platform/av/JanusSubscription.h"
#include "platform/av/MediaBranches.h"
#include "platform/av/WebRtcPeer.h"

#include <QFile>
#include <QJsonArray>

namespace av {

namespace {

constexpr int kSubscriberSettleMs = 150;

// A decoder that cannot decode asks the sender for a key frame (at most every 300 ms) and shows no broken picture.
constexpr const char *kDecoderRecovery =
    " automatic-request-sync-points=true discard-corrupted-frames=true min-force-key-unit-interval=300000000 ";

bool soundServerRunning()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty()
           && (QFile::exists(runtime + QStringLiteral("/pulse/native"))
               || QFile::exists(runtime + QStringLiteral("/pipewire-0")));
}

} // namespace

SubscriberSet::SubscriberSet(const MediaRoomSession &room, bool playRemoteAudio, const AudioDataHook *audioDataHook,
                             QObject *parent)
    : QObject(parent), m_room(&room), m_playRemoteAudio(playRemoteAudio), m_audioDataHook(audioDataHook),
      m_speakerMutex(std::make_unique<QMutex>())
{
    m_subscriptionTimer.setSingleShot(true);
    m_subscriptionTimer.setInterval(kSubscriberSettleMs);
    connect(&m_subscriptionTimer, &QTimer::timeout, this, &SubscriberSet::updateSubscription);
}

SubscriberSet::~SubscriberSet()
{
    dropSubscription();
}

bool SubscriberSet::ownsHandle(qint64 handle) const
{
    return m_subscription && handle == m_subscription->handle();
}

void SubscriberSet::onSubscriptionEvent(const QJsonObject &data, const QJsonObject &jsep)
{
    m_subscription->onEvent(data, jsep);
}

void SubscriberSet::addRemoteCandidate(qint64 handle, int mline, const QString &candidate)
{
    if (ownsHandle(handle))
        m_subscription->addRemoteCandidate(mline, candidate);
}

void SubscriberSet::reset()
{
    dropSubscription();
    m_feeds.clear();
    m_participants.clear();
    // The connection went, not the members: a member on the wall keeps its place while the room is joined again.
    QHash<QString, UserState> present;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        if (it.value().present)
            present[it.key()].present = true;
    m_rejoining = true;
    reportUsers(present);
}

void SubscriberSet::rejoined()
{
    if (std::exchange(m_rejoining, false))
        updateUsers();
}

void SubscriberSet::leave()
{
    m_subscriptionTimer.stop();
    dropSubscription();
    m_feeds.clear();
    m_participants.clear();
    m_users.clear();
    m_rejoining = false;
    QMutexLocker lock(m_speakerMutex.get());
    m_mutedAudio.clear();
}

void SubscriberSet::setSpeakerSink(const QString &sink)
{
    QMutexLocker lock(m_speakerMutex.get());
    m_speakerSink = sink;
}

void SubscriberSet::setLevelInterval(int intervalMs)
{
    m_levelIntervalMs = intervalMs;
}

void SubscriberSet::muteAudioOf(const QString &userId, bool mute)
{
    QMutexLocker lock(m_speakerMutex.get());
    if (mute)
        m_mutedAudio.insert(userId);
    else
        m_mutedAudio.remove(userId);
    forgetReleasedSounds();
    for (const Sound &sound : std::as_const(m_sounds))
        if (sound.userId == userId)
            g_object_set(child(sound.bin, "speaker"), "mute", gboolean(mute), nullptr);
}

bool SubscriberSet::isAudioMuted(const QString &userId) const
{
    QMutexLocker lock(m_speakerMutex.get());
    return m_mutedAudio.contains(userId);
}

void SubscriberSet::forgetReleasedSounds()
{
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        GstObject *pipeline = gst_object_get_parent(GST_OBJECT(it->bin));
        if (pipeline) {
            gst_object_unref(pipeline);
            ++it;
            continue;
        }
        gst_object_unref(it->bin);
        it = m_sounds.erase(it);
    }
}

void SubscriberSet::forgetAllSounds()
{
    QMutexLocker lock(m_speakerMutex.get());
    for (const Sound &sound : std::as_const(m_sounds))
        gst_object_unref(sound.bin);
    m_sounds.clear();
}

// ---- room members ---------------------------------------------------------------------------------------------------

void SubscriberSet::onRoomEvent(const QJsonObject &data)
{
    if (data.contains(QStringLiteral("publishers")))
        addPublishers(data.value(QStringLiteral("publishers")).toArray());
    if (data.contains(QStringLiteral("joining"))) {
        const QJsonObject who = data.value(QStringLiteral("joining")).toObject();
        QString userId;
        bool share = false;
        if (parseDisplay(who.value(QStringLiteral("display")).toString(), &userId, &share) && !share
            && userId != m_room->params.userId) {
            m_participants.insert(who.value(QStringLiteral("id")).toInteger(), userId);
            updateUsers();
        }
    }
    if (data.contains(QStringLiteral("unpublished"))) {
        removeFeed(data.value(QStringLiteral("unpublished")).toInteger());
        updateUsers();
    }
    if (data.contains(QStringLiteral("leaving"))) {
        const qint64 id = data.value(QStringLiteral("leaving")).toInteger();
        removeFeed(id);
        m_participants.remove(id);
        updateUsers();
    }
}

void SubscriberSet::addPublishers(const QJsonArray &publishers)
{
    for (const QJsonValue &value : publishers) {
        const QJsonObject p = value.toObject();
        Feed feed;
        feed.id = p.value(QStringLiteral("id")).toInteger();
        if (!feed.id || !parseDisplay(p.value(QStringLiteral("display")).toString(), &feed.userId, &feed.share)
            || feed.userId == m_room->params.userId)
            continue;
        for (const QJsonValue &s : p.value(QStringLiteral("streams")).toArray()) {
            const QJsonObject stream = s.toObject();
            if (stream.value(QStringLiteral("disabled")).toBool())
                continue;
            const QString type = stream.value(QStringLiteral("type")).toString();
            feed.video |= type == QLatin1String("video");
            feed.audio |= type == QLatin1String("audio");
        }
        m_feeds.insert(feed.id, feed);
        if (!feed.share)
            m_participants.insert(feed.id, feed.userId);
    }
    updateUsers();
}

void SubscriberSet::removeFeed(qint64 feedId)
{
    m_feeds.remove(feedId);
}

void SubscriberSet::updateUsers()
{
    // While the room's join reply is read after a reset, the members it has listed so far are not all there are.
    if (m_rejoining)
        return;
    QHash<QString, UserState> now;
    for (const QString &userId : std::as_const(m_participants))
        now[userId].present = true;
    for (const Feed &feed : std::as_const(m_feeds)) {
        UserState &state = now[feed.userId];
        if (feed.share) {
            state.share |= feed.video;
        } else {
            state.present = true;
            state.video |= feed.video;
            state.audio |= feed.audio;
        }
    }
    m_rebuiltAfterOfferFailure = false;
    reportUsers(now);
    if (!m_subscription || wantedFeeds() != m_subscription->carried())
        scheduleSubscriptionUpdate();
}

void SubscriberSet::reportUsers(const QHash<QString, UserState> &now)
{
    QSet<QString> users;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        users.insert(it.key());
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        users.insert(it.key());
    const QHash<QString, UserState> before = std::exchange(m_users, now);
    for (const QString &userId : std::as_const(users))
        emit userChanged(userId, before.value(userId), now.value(userId));
}

QSet<qint64> SubscriberSet::wantedFeeds() const
{
    QSet<qint64> feeds;
    for (const Feed &feed : std::as_const(m_feeds))
        if (feed.video || feed.audio)
            feeds.insert(feed.id);
    return feeds;
}

void SubscriberSet::scheduleSubscriptionUpdate()
{
    // Changes that come close together (a member republishing, several members arriving) go out as one.
    if (m_room->entered && !m_subscriptionTimer.isActive())
        m_subscriptionTimer.start();
}

void SubscriberSet::updateSubscription()
{
    if (!m_room->janus || !m_room->janus->isReady())
        return;
    const QSet<qint64> feeds = wantedFeeds();
    if (feeds.isEmpty()) {
        // Nothing to carry: the connection goes (one whose every stream is switched off takes none again).
        dropSubscription();
        return;
    }
    if (!m_subscription) {
        m_subscription = std::make_unique<JanusSubscription>(m_room->janus, m_room->params.roomId,
                                                             roomTokenOf(m_room->params.userSig), m_room->presenceId,
                                                             m_room->loopbackOnly);
        JanusSubscription *subscription = m_subscription.get();
        connect(subscription, &JanusSubscription::peerCreated, this,
                [this, subscription](WebRtcPeer *peer) { onSubscriptionPeer(subscription, peer); });
        // Queued: the subscription goes from the event loop, never from inside its own work.
        const int generation = ++m_subscriptionGeneration;
        connect(
            subscription, &JanusSubscription::ended, this,
            [this, generation] {
                if (generation != m_subscriptionGeneration || !m_subscription)
                    return;
                const bool offerFailed = m_subscription->offerFailed();
                dropSubscription();
                // One whose offer could not be taken is made anew once; when that fails too, the next change of
                // the members tries again.
                if (offerFailed && std::exchange(m_rebuiltAfterOfferFailure, true)) {
                    qCWarning(lcAv) << "the subscription failed again; it is made anew when the members change";
                    return;
                }
                scheduleSubscriptionUpdate();
            },
            Qt::QueuedConnection);
    }
    m_subscription->setFeeds(feeds);
}

void SubscriberSet::dropSubscription()
{
    m_subscriptionTimer.stop();
    m_subscription.reset();
    forgetAllSounds(); // their pipeline has stopped with the subscription's peer
}

void SubscriberSet::onSubscriptionPeer(JanusSubscription *subscription, WebRtcPeer *peer)
{
    peer->setIncomingPadHandler([this, subscription, peer](GstPad *pad, int mline, quint32 ssrc) {
        onSubscriberPad(subscription, peer, pad, mline, ssrc);
    });
    emit peerCreated(peer);
}

void SubscriberSet::onSubscriberPad(JanusSubscription *subscription, WebRtcPeer *peer, GstPad *pad, int mline,
                                    quint32 ssrc)
{
    // On a streaming thread; the subscription outlives its peer's streaming threads.
    QString userId;
    bool share = false;
    if (!parseDisplay(subscription->stream(ssrc, mline).display, &userId, &share))
        userId.clear();
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    const QByteArray media = gst_structure_get_string(s, "media");
    const QByteArray encoding = QByteArray(gst_structure_get_string(s, "encoding-name")).toUpper();
    gst_caps_unref(caps);

    // Each branch joins a pipeline that is already playing. Its sink changes state at once (async=false): a sink
    // that waited for its first buffer to preroll could be left paused by the state change it was part of, and the
    // stream would stop after one buffer.
    GstElement *pipeline = peer->pipeline();
    GstElement *bin = nullptr;
    if (userId.isEmpty()) {
        bin = addBin(pipeline, "fakesink name=in sync=false async=false");
    } else if (media == "video" && (encoding == "VP8" || encoding == "H264")) {
        // The depayloader and the decoder ask the sender for a key frame after a loss and when decoding fails; the
        // decoded frames are converted (and scaled to the views' size) only while a view shows them.
        const QByteArray description =
            (encoding == "VP8"
                 ? QByteArray("queue name=in ! rtpvp8depay request-keyframe=true wait-for-keyframe=true ! "
                              "vp8dec")
                 : QByteArray("queue name=in ! rtph264depay request-keyframe=true wait-for-keyframe=true "
                              "! avdec_h264"))
            + kDecoderRecovery + "! valve name=gate ! videoconvertscale ! appsink name=sink async=false";
        bin = addBin(pipeline, description.constData());
        if (bin) {
            peer->attachVideoSink(keyFor(userId, share), child(bin, "sink"), child(bin, "gate"));
            watchKeyFrameRequests(subscription, pad, ssrc);
        }
    } else if (media == "audio" && encoding == "OPUS") {
        const bool play = m_playRemoteAudio && soundServerRunning();
        // The level's name says which stream it measures: "lvl-<ssrc>-<m-line>".
        const QByteArray levelName = "lvl-" + QByteArray::number(ssrc) + '-' + QByteArray::number(mline);
        const QByteArray description =
            "queue name=in ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! level name=" + levelName
            + (play ? " ! volume name=speaker ! pulsesink name=playout async=false"
                    : " ! volume name=speaker ! fakesink sync=true async=false");
        bin = addBin(pipeline, description.constData());
        if (bin) {
            QMutexLocker lock(m_speakerMutex.get());
            if (play && !m_speakerSink.isEmpty())
                g_object_set(child(bin, "playout"), "device", m_speakerSink.toUtf8().constData(), nullptr);
            // Muted from its first buffer when its member is; a later (un)mute finds it in the list.
            g_object_set(child(bin, "speaker"), "mute", gboolean(m_mutedAudio.contains(userId)), nullptr);
            forgetReleasedSounds();
            m_sounds.append({userId, GST_ELEMENT(gst_object_ref(bin))});
        }
        if (bin) {
            peer->makeLevel(QString::fromLatin1(levelName), m_levelIntervalMs, child(bin, levelName.constData()));
            tapAudio(child(bin, "speaker"), 6, m_audioDataHook);
        }
    } else {
        bin = addBin(pipeline, "fakesink name=in sync=false async=false");
    }
    if (!bin)
        return;
    gst_element_sync_state_with_parent(bin);
    GstPad *sink = gst_element_get_static_pad(bin, "sink");
    if (gst_pad_link(pad, sink) != GST_PAD_LINK_OK)
        qCWarning(lcAv) << "cannot link incoming stream" << mline;
    gst_object_unref(sink);
}

void SubscriberSet::watchKeyFrameRequests(JanusSubscription *subscription, GstPad *pad, quint32 ssrc)
{
    // The decoder asks for a key frame when it cannot decode. Sent as RTCP, the request may reach the wrong member
    // (the server routes a compound packet by the first stream it reports on): the server is asked as well.
    struct Watch {
        SubscriberSet *set;
        JanusSubscription *subscription;
        quint32 ssrc;
    };
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
            if (!gst_video_event_is_force_key_unit(event))
                return GST_PAD_PROBE_OK;
            const Watch watch = *static_cast<Watch *>(data);
            QMetaObject::invokeMethod(
                watch.set,
                [watch] {
                    if (watch.set->m_subscription.get() == watch.subscription)
                        watch.subscription->requestKeyFrame(watch.ssrc);
                },
                Qt::QueuedConnection);
            return GST_PAD_PROBE_OK;
        },
        new Watch{this, subscription, ssrc}, [](gpointer data) { delete static_cast<Watch *>(data); });
}

} // namespace av
