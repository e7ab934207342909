// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/JanusSubscription.h"

#include "platform/av/JanusConnection.h"
#include "platform/av/WebRtcPeer.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSubscription, "velmora.av.subscription")

namespace av {

namespace {

constexpr int kMaxFailures = 3;
constexpr int kRetryMs = 500;
constexpr int kKeyFrameRequestMs = 1000;
constexpr int kOwedOfferMs = 10000;

// The version of a session description ("o=- <session> <version> IN IP4 ..."), or 0.
qint64 offerVersion(const QString &sdp)
{
    const qsizetype start = sdp.indexOf(QLatin1String("o="));
    if (start < 0)
        return 0;
    const qsizetype end = sdp.indexOf(QLatin1Char('\n'), start);
    return sdp.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char(' ')).value(2).toLongLong();
}

QJsonArray feedList(const QSet<qint64> &feeds)
{
    QJsonArray list;
    for (qint64 feed : feeds)
        list.append(QJsonObject{{QStringLiteral("feed"), feed}});
    return list;
}

} // namespace

JanusSubscription::JanusSubscription(JanusConnection *janus, quint32 room, const QString &roomToken, qint64 privateId,
                                     bool loopbackOnly, QObject *parent)
    : QObject(parent), m_janus(janus), m_room(room), m_roomToken(roomToken), m_privateId(privateId),
      m_loopbackOnly(loopbackOnly)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &JanusSubscription::pump);
    // Should the offer the server put off never come, the next change is asked for all the same: the server either
    // takes it or says what is wrong with it.
    m_owedOfferTimer.setSingleShot(true);
    m_owedOfferTimer.setInterval(kOwedOfferMs);
    connect(&m_owedOfferTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcSubscription) << "the offer the server put off did not come";
        m_offerOwed = false;
        pump();
    });
}

JanusSubscription::~JanusSubscription()
{
    m_peer.reset();
    if (m_janus && m_handle)
        m_janus->detach(m_handle);
}

void JanusSubscription::setFeeds(const QSet<qint64> &feeds)
{
    if (feeds != m_wanted) {
        m_wanted = feeds;
        m_skipped.clear();
        m_failures = 0;
    }
    pump();
}

JanusSubscription::Stream JanusSubscription::stream(quint32 ssrc, int mline) const
{
    QMutexLocker lock(&m_streamsMutex);
    if (const auto it = m_streamsBySsrc.constFind(ssrc); it != m_streamsBySsrc.cend())
        return it.value();
    return m_mlinesWithSsrcs.contains(mline) ? Stream{} : m_streams.value(mline);
}

void JanusSubscription::pump()
{
    if (m_ended || m_busy || m_offerOwed || m_attaching || m_retry.isActive() || !m_janus || !m_janus->isReady())
        return;
    if (!m_handle) {
        if ((m_wanted - m_skipped).isEmpty())
            return;
        m_attaching = true;
        // Answers may come after this subscription is gone: they are checked against it, and a handle attached for
        // nothing is given back.
        const QPointer<JanusConnection> janus = m_janus;
        const QPointer<JanusSubscription> self = this;
        janus->attach(kVideoRoomPlugin, [self, janus](qint64 handle) {
            if (!self) {
                if (janus && handle)
                    janus->detach(handle);
                return;
            }
            self->onAttached(handle);
        });
        return;
    }
    if (!m_joined) {
        const QSet<qint64> joining = m_wanted - m_skipped;
        if (!joining.isEmpty())
            send({{QStringLiteral("request"), QStringLiteral("join")},
                  {QStringLiteral("ptype"), QStringLiteral("subscriber")},
                  {QStringLiteral("room"), qint64(m_room)},
                  {QStringLiteral("token"), m_roomToken},
                  {QStringLiteral("private_id"), m_privateId},
                  {QStringLiteral("streams"), feedList(joining)}},
                 joining);
        return;
    }
    const QSet<qint64> adding = m_wanted - m_carried - m_skipped;
    const QSet<qint64> removing = m_carried - m_wanted;
    if (adding.isEmpty() && removing.isEmpty())
        return;
    QJsonObject update{{QStringLiteral("request"), QStringLiteral("update")}};
    if (!adding.isEmpty())
        update.insert(QStringLiteral("subscribe"), feedList(adding));
    if (!removing.isEmpty())
        update.insert(QStringLiteral("unsubscribe"), feedList(removing));
    send(update, adding);
}

void JanusSubscription::onAttached(qint64 handle)
{
    m_attaching = false;
    if (!handle) {
        end("attach refused");
        return;
    }
    m_handle = handle;
    pump();
}

void JanusSubscription::send(const QJsonObject &request, const QSet<qint64> &adding)
{
    m_busy = true;
    qCDebug(lcSubscription) << "asking" << request.value(QStringLiteral("request")).toString() << "adding"
                            << adding.size();
    const QPointer<JanusSubscription> self = this;
    m_janus->message(m_handle, request, {}, [self, adding](const QJsonObject &reply) {
        if (self)
            self->onAnswer(reply, adding);
    });
}

void JanusSubscription::onAnswer(const QJsonObject &reply, const QSet<qint64> &adding)
{
    const QString kind = reply.value(QStringLiteral("videoroom")).toString();
    if (kind == QLatin1String("updating")) {
        // The server took the change but puts its offer off until the offer it made before is answered: that one
        // came while the change was on its way and is answered now. The change is done once the server's next
        // offer is; no other change is asked for until then (the server would put that off too).
        qCDebug(lcSubscription) << "the server puts the change off";
        m_busy = false;
        m_failures = 0;
        takeHeldOffer();
        if (m_ended)
            return;
        m_offerOwed = true;
        m_owedFor = adding;
        m_owedOfferTimer.start();
        return;
    }
    if (kind != QLatin1String("attached") && kind != QLatin1String("updated")) {
        // Refused: a feed went away meanwhile. Asked again a few times; after that the owner's next set of feeds
        // asks anew, or (never joined) it starts over. An offer of the server that came meanwhile waits for its
        // answer whatever became of the request.
        qCDebug(lcSubscription) << "request refused:" << reply.value(QStringLiteral("error")).toString()
                                << reply.value(QStringLiteral("error_code")).toInt();
        m_busy = false;
        if (++m_failures <= kMaxFailures)
            m_retry.start(kRetryMs * m_failures);
        else if (!m_joined)
            end("join refused");
        takeHeldOffer();
        return;
    }
    m_joined = true;
    m_failures = 0;
    if (!takeStreams(reply.value(QStringLiteral("streams")).toArray()))
        return;
    m_skipped += adding - m_carried;
    m_keyFramesFor = adding & m_carried;
    const QJsonObject jsep = reply.value(QStringLiteral("jsep")).toObject();
    if (jsep.value(QStringLiteral("type")).toString() == QLatin1String("offer"))
        takeOffer(jsep.value(QStringLiteral("sdp")).toString());
    else
        finished(); // nothing to negotiate
}

void JanusSubscription::onEvent(const QJsonObject &data, const QJsonObject &jsep)
{
    if (data.value(QStringLiteral("videoroom")).toString() != QLatin1String("updated")
        || jsep.value(QStringLiteral("type")).toString() != QLatin1String("offer") || m_ended)
        return;
    // The server changed the subscription by itself (a publisher left). Its offer waits while another is being
    // answered, and one older than an offer already answered is out of date.
    if (m_busy) {
        m_heldOffer = QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("jsep"), jsep}};
        return;
    }
    const QString sdp = jsep.value(QStringLiteral("sdp")).toString();
    if (offerVersion(sdp) <= m_offerVersion)
        return;
    const QSet<qint64> before = m_carried;
    if (!takeStreams(data.value(QStringLiteral("streams")).toArray()))
        return;
    m_skipped += before - m_carried; // gone from the room: not asked for again until the owner's set changes
    if (std::exchange(m_offerOwed, false)) {
        // The offer the server put off: the change it carries is done as if the server had offered it at once.
        m_owedOfferTimer.stop();
        m_skipped += m_owedFor - m_carried;
        m_keyFramesFor = m_owedFor & m_carried;
    }
    m_busy = true;
    takeOffer(sdp);
}

bool JanusSubscription::takeStreams(const QJsonArray &streams)
{
    // The server lists every m-line of the connection, those no longer in use as inactive.
    QHash<int, Stream> now;
    QSet<qint64> carried;
    QHash<qint64, QStringList> videoMids;
    for (const QJsonValue &value : streams) {
        const QJsonObject s = value.toObject();
        const QString type = s.value(QStringLiteral("type")).toString();
        const qint64 feed = s.value(QStringLiteral("feed_id")).toInteger();
        if (!s.value(QStringLiteral("active")).toBool(true) || !feed
            || (type != QLatin1String("audio") && type != QLatin1String("video")))
            continue;
        now.insert(s.value(QStringLiteral("mindex")).toInt(),
                   Stream{feed, s.value(QStringLiteral("feed_display")).toString(), type == QLatin1String("audio")});
        carried.insert(feed);
        if (type == QLatin1String("video"))
            videoMids[feed].append(s.value(QStringLiteral("mid")).toString());
    }
    if (carried.isEmpty()) {
        // A connection whose every stream was switched off takes none again (the receiving side leaves it for
        // good): it ends, and a new one is made for the next feed. Nothing flows on it that could be cut.
        end("no streams left");
        return false;
    }
    m_carried = carried;
    m_videoMids = videoMids;
    QMutexLocker lock(&m_streamsMutex);
    m_streams = now;
    return true;
}

void JanusSubscription::takeOffer(const QString &sdp)
{
    if (!m_peer) {
        m_peer = std::make_unique<WebRtcPeer>(WebRtcPeer::Role::Subscriber, m_loopbackOnly);
        WebRtcPeer *peer = m_peer.get();
        emit peerCreated(peer);
        const qint64 handle = m_handle;
        connect(peer, &WebRtcPeer::localDescription, this, [this, handle](const QString &type, const QString &answer) {
            if (!m_janus || handle != m_handle)
                return;
            const QPointer<JanusSubscription> self = this;
            m_janus->message(handle, {{QStringLiteral("request"), QStringLiteral("start")}},
                             {{QStringLiteral("type"), type}, {QStringLiteral("sdp"), answer}},
                             [self](const QJsonObject &) {
                                 if (self)
                                     self->finished();
                             });
        });
        connect(peer, &WebRtcPeer::localCandidate, this, [this, handle](int mline, const QString &candidate) {
            if (m_janus && handle == m_handle)
                m_janus->trickle(handle, mline, candidate);
        });
        connect(peer, &WebRtcPeer::remoteDescriptionFailed, this, [this](const QString &reason) {
            // Left unanswered, the server's offer would leave the connection between two states: it is made anew.
            qCWarning(lcSubscription) << "the server's offer was not taken:" << reason;
            m_offerFailed = true;
            end("offer not taken");
        });
        connect(peer, &WebRtcPeer::iceFailed, this, [this] {
            qCWarning(lcSubscription) << "subscriber connection failed";
            end("connection failed");
        });
        peer->start();
    }
    m_offerVersion = std::max(m_offerVersion, offerVersion(sdp));
    takeSsrcs(sdp);
    m_peer->setRemoteDescription(QStringLiteral("offer"), sdp);
    QSet<quint32> flowing;
    {
        QMutexLocker lock(&m_streamsMutex);
        for (auto it = m_streamsBySsrc.cbegin(); it != m_streamsBySsrc.cend(); ++it)
            flowing.insert(it.key());
    }
    if (!flowing.isEmpty())
        m_peer->releaseIncomingExcept(flowing);
}

void JanusSubscription::takeSsrcs(const QString &sdp)
{
    // "a=ssrc:<ssrc> ..." lines under each "m=" line name the streams the server sends on that m-line.
    QHash<quint32, Stream> bySsrc;
    QSet<int> named;
    int mline = -1;
    QMutexLocker lock(&m_streamsMutex);
    for (QStringView line : QStringView(sdp).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u"m=")) {
            ++mline;
        } else if (line.startsWith(u"a=ssrc:") && m_streams.contains(mline)) {
            bool ok = false;
            const quint32 ssrc = line.mid(7, line.indexOf(u' ') - 7).toUInt(&ok);
            if (ok) {
                bySsrc.insert(ssrc, m_streams.value(mline));
                named.insert(mline);
            }
        }
    }
    m_streamsBySsrc = bySsrc;
    m_mlinesWithSsrcs = named;
}

void JanusSubscription::finished()
{
    m_busy = false;
    // A feed added to a connection that already runs gets no key frame from the server by itself: its picture
    // would wait for its sender's next one, which may be many seconds away.
    askServerForKeyFrames(std::exchange(m_keyFramesFor, {}));
    takeHeldOffer();
    if (!m_busy)
        pump();
}

void JanusSubscription::takeHeldOffer()
{
    const QJsonObject held = std::exchange(m_heldOffer, {});
    if (!held.isEmpty())
        onEvent(held.value(QStringLiteral("data")).toObject(), held.value(QStringLiteral("jsep")).toObject());
}

void JanusSubscription::requestKeyFrame(quint32 ssrc)
{
    const qint64 feed = stream(ssrc, -1).feed;
    if (!feed || !m_joined || m_busy)
        return; // a change on its way asks for the key frames of the feeds it adds
    QElapsedTimer &asked = m_keyFrameAsked[feed];
    if (asked.isValid() && asked.elapsed() < kKeyFrameRequestMs)
        return;
    asked.start();
    askServerForKeyFrames({feed});
}

void JanusSubscription::askServerForKeyFrames(const QSet<qint64> &feeds)
{
    // The server asks a publisher for a key frame when a subscriber's stream of it is switched back on: each new
    // video stream is paused and resumed at once.
    QJsonArray off, on;
    for (qint64 feed : feeds)
        for (const QString &mid : m_videoMids.value(feed)) {
            off.append(QJsonObject{{QStringLiteral("mid"), mid}, {QStringLiteral("send"), false}});
            on.append(QJsonObject{{QStringLiteral("mid"), mid}, {QStringLiteral("send"), true}});
        }
    if (off.isEmpty() || !m_janus || !m_handle || m_ended)
        return;
    const QPointer<JanusSubscription> self = this;
    const qint64 handle = m_handle;
    m_janus->message(handle,
                     {{QStringLiteral("request"), QStringLiteral("configure")}, {QStringLiteral("streams"), off}}, {},
                     [self, handle, on](const QJsonObject &) {
                         if (self && self->m_janus && handle == self->m_handle)
                             self->m_janus->message(handle, {{QStringLiteral("request"), QStringLiteral("configure")},
                                                             {QStringLiteral("streams"), on}});
                     });
}

void JanusSubscription::end(const char *why)
{
    if (std::exchange(m_ended, true))
        return;
    qCDebug(lcSubscription) << "subscription ends:" << why;
    emit ended();
}

void JanusSubscription::addRemoteCandidate(int mline, const QString &candidate)
{
    if (m_peer)
        m_peer->addRemoteCandidate(mline, candidate);
}

} // namespace av
