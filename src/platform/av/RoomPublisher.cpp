// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/RoomPublisher.h"

#include "platform/av/BeautyFilter.h"
#include "platform/av/JanusConnection.h"
#include "platform/av/LocalSources.h"
#include "platform/av/MediaBranches.h"
#include "platform/av/WebRtcPeer.h"

namespace av {

namespace {

constexpr int kPublisherSettleMs = 60;

// Tells each waiting completion the outcome, once.
void settle(QList<std::function<void(int)>> &waiters, int err)
{
    for (const auto &w : std::exchange(waiters, {}))
        w(err);
}

} // namespace

RoomPublisher::RoomPublisher(const MediaRoomSession &room, LocalSources &sources, QObject *parent)
    : QObject(parent), m_room(&room), m_sources(&sources), m_camera(std::make_unique<Publisher>()),
      m_share(std::make_unique<Publisher>())
{
    m_publisherTimer.setSingleShot(true);
    m_publisherTimer.setInterval(kPublisherSettleMs);
    connect(&m_publisherTimer, &QTimer::timeout, this, &RoomPublisher::updatePublishers);
}

RoomPublisher::~RoomPublisher() = default;

void RoomPublisher::withdraw(int err)
{
    m_wantVideo = m_wantAudio = m_wantShare = false;
    settle(m_publishWaiters, err);
    settle(m_shareWaiters, err);
}

void RoomPublisher::cancelUpdate()
{
    m_publisherTimer.stop();
}

void RoomPublisher::stopAll()
{
    stopPublisher(*m_camera);
    stopPublisher(*m_share);
}

bool RoomPublisher::ownsHandle(qint64 handle) const
{
    return handle == m_camera->handle || handle == m_share->handle;
}

void RoomPublisher::addRemoteCandidate(qint64 handle, int mline, const QString &candidate)
{
    for (Publisher *p : {m_camera.get(), m_share.get()})
        if (p->handle == handle && p->peer)
            p->peer->addRemoteCandidate(mline, candidate);
}

void RoomPublisher::onHangup(qint64 handle)
{
    Publisher &p = handle == m_camera->handle ? *m_camera : *m_share;
    stopPublisher(p);
    schedulePublisherUpdate();
}

void RoomPublisher::restartCamera()
{
    if (m_camera->running) {
        stopPublisher(*m_camera);
        schedulePublisherUpdate();
    }
}

void RoomPublisher::schedulePublisherUpdate()
{
    m_publisherTimer.start();
}

void RoomPublisher::setPublishing(bool video, bool audio, std::function<void(int)> done)
{
    m_wantVideo = video;
    m_wantAudio = audio;
    if (done)
        m_publishWaiters.append(std::move(done));
    schedulePublisherUpdate();
}

void RoomPublisher::setSharing(bool on, std::function<void(int)> done)
{
    m_wantShare = on;
    if (done)
        m_shareWaiters.append(std::move(done));
    schedulePublisherUpdate();
}

void RoomPublisher::updatePublishers()
{
    if (!m_room->entered || !m_room->janus || !m_room->janus->isReady()) {
        if (!m_room->inRoom) {
            settle(m_publishWaiters, ErrInvalidParams);
            settle(m_shareWaiters, ErrInvalidParams);
        }
        return;
    }
    const bool cameraWanted = m_wantVideo || m_wantAudio;
    reconcile(*m_camera, cameraWanted, m_camera->video == m_wantVideo && m_camera->audio == m_wantAudio, false);
    reconcile(*m_share, m_wantShare, true, true);
}

void RoomPublisher::reconcile(Publisher &publisher, bool wanted, bool asWanted, bool share)
{
    // Publishes what is wanted; waiters learn the outcome once it is on the server (or at once if nothing changes).
    if (publisher.running && (!wanted || !asWanted))
        stopPublisher(publisher);
    if (wanted && !publisher.running)
        startPublisher(publisher, share);
    else if (!wanted || publisher.published)
        settle(share ? m_shareWaiters : m_publishWaiters, 0);
}

void RoomPublisher::republishLater(Publisher &publisher, int generation)
{
    // Not from inside the failing peer's own signal; nothing when the publisher has been rebuilt meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, &publisher, generation] {
            if (generation != publisher.generation)
                return;
            stopPublisher(publisher);
            schedulePublisherUpdate();
        },
        Qt::QueuedConnection);
}

void RoomPublisher::stopPublisher(Publisher &publisher)
{
    if (&publisher == m_camera.get())
        emit cameraStopping(); // what is mixed into this publisher's sound goes first
    ++publisher.generation;
    publisher.peer.reset();
    publisher.beauty.reset();
    if (publisher.handle && m_room->janus && m_room->janus->isReady())
        m_room->janus->detach(publisher.handle);
    publisher.handle = 0;
    publisher.running = false;
    const bool wasPublished = std::exchange(publisher.published, false);
    if (!wasPublished)
        return;
    if (&publisher == m_share.get()) {
        emit streamChanged(m_room->params.userId, 's', false);
        return;
    }
    if (publisher.video)
        emit streamChanged(m_room->params.userId, 'v', false);
    if (publisher.audio)
        emit streamChanged(m_room->params.userId, 'a', false);
}

void RoomPublisher::startPublisher(Publisher &publisher, bool share)
{
    publisher.running = true;
    publisher.published = false;
    publisher.video = share || m_wantVideo;
    publisher.audio = !share && m_wantAudio;
    const int generation = ++publisher.generation;
    const QPointer<JanusConnection> janus = m_room->janus;
    auto finish = [this, share](int err) { settle(share ? m_shareWaiters : m_publishWaiters, err); };
    auto fail = [this, &publisher, share, finish](const QString &why) {
        qCWarning(lcAv) << (share ? "share" : "camera") << "publishing failed:" << why;
        stopPublisher(publisher);
        if (share)
            m_wantShare = false;
        finish(ErrMediaFailed);
        emit error(ErrMediaFailed, why);
    };
    janus->attach(kVideoRoomPlugin, [=, this, &publisher](qint64 handle) {
        if (janus != m_room->janus || generation != publisher.generation)
            return;
        if (!handle)
            return fail(QStringLiteral("attach refused"));
        publisher.handle = handle;
        janus->message(
            handle,
            {{QStringLiteral("request"), QStringLiteral("join")},
             {QStringLiteral("ptype"), QStringLiteral("publisher")},
             {QStringLiteral("room"), qint64(m_room->params.roomId)},
             {QStringLiteral("token"), roomTokenOf(m_room->params.userSig)},
             {QStringLiteral("display"), displayFor(m_room->params.userId, share)}},
            {}, [=, this, &publisher](const QJsonObject &reply) {
                if (janus != m_room->janus || generation != publisher.generation)
                    return;
                if (reply.value(QStringLiteral("videoroom")).toString() != QLatin1String("joined"))
                    return fail(reply.value(QStringLiteral("error")).toString());
                publisher.peer = std::make_unique<WebRtcPeer>(WebRtcPeer::Role::Publisher, m_room->loopbackOnly);
                WebRtcPeer *peer = publisher.peer.get();
                const bool built = share ? m_sources->buildSharePipeline(*peer, m_room->params.userId)
                                         : m_sources->buildCameraPipeline(*peer, publisher.video, publisher.audio,
                                                                          m_room->params.userId, publisher.beauty);
                if (!built)
                    return fail(QStringLiteral("cannot build the media pipeline"));
                emit peerCreated(peer, share);
                connect(peer, &WebRtcPeer::pipelineError, this, [this, &publisher, generation, share] {
                    // A camera or microphone that cannot be opened (busy, gone): carry on with the
                    // generated picture and sound.
                    if (share || !m_sources->usingDevices() || generation != publisher.generation)
                        return;
                    m_sources->markDevicesFailed();
                    republishLater(publisher, generation);
                });
                connect(peer, &WebRtcPeer::localCandidate, this, [janus, handle](int mline, const QString &c) {
                    if (janus)
                        janus->trickle(handle, mline, c);
                });
                connect(peer, &WebRtcPeer::iceFailed, this, [this, &publisher, generation] {
                    qCWarning(lcAv) << "publisher connection failed; publishing again";
                    republishLater(publisher, generation);
                });
                connect(peer, &WebRtcPeer::localDescription, this,
                        [=, this, &publisher](const QString &type, const QString &sdp) {
                            janus->message(
                                handle,
                                {{QStringLiteral("request"), QStringLiteral("publish")},
                                 {QStringLiteral("bitrate"), m_sources->encoderParam().videoBitrate * 1000 + 64000}},
                                {{QStringLiteral("type"), type}, {QStringLiteral("sdp"), sdp}},
                                [=, this, &publisher](const QJsonObject &answer) {
                                    if (janus != m_room->janus || generation != publisher.generation)
                                        return;
                                    const QJsonObject jsep = answer.value(QStringLiteral("jsep")).toObject();
                                    if (jsep.value(QStringLiteral("type")).toString() != QLatin1String("answer"))
                                        return fail(answer.value(QStringLiteral("error")).toString());
                                    publisher.peer->setRemoteDescription(QStringLiteral("answer"),
                                                                         jsep.value(QStringLiteral("sdp")).toString());
                                    publisher.published = true;
                                    if (share) {
                                        emit streamChanged(m_room->params.userId, 's', true);
                                    } else {
                                        if (publisher.video)
                                            emit streamChanged(m_room->params.userId, 'v', true);
                                        if (publisher.audio)
                                            emit streamChanged(m_room->params.userId, 'a', true);
                                    }
                                    finish(0);
                                });
                        });
                if (!peer->start())
                    fail(QStringLiteral("cannot start the media pipeline"));
            });
    });
}

} // namespace av
