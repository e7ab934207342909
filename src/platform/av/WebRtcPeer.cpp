// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/WebRtcPeer.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcPeer, "velmora.av.peer")

namespace av {

namespace {

// "candidate:1 1 UDP 2015363327 127.0.0.1 40331 typ host": the fifth word is the address.
bool loopbackCandidate(const QString &candidate)
{
    const QStringList words = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5)
        return false;
    const QHostAddress address(words.at(4));
    return !address.isNull() && address.isLoopback();
}

// The ICE library maps ports on routers over UPnP by default, which sends discovery messages out of every network
// interface. The engine never wants that: the agent behind each ICE element is told so before it gathers.
void disableUpnp(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    const gchar *name = factory ? GST_OBJECT_NAME(factory) : nullptr;
    if (!name || (qstrcmp(name, "nicesrc") != 0 && qstrcmp(name, "nicesink") != 0))
        return;
    GObject *agent = nullptr;
    g_object_get(element, "agent", &agent, nullptr);
    if (!agent)
        return;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
        g_object_set(agent, "upnp", FALSE, nullptr);
    g_object_unref(agent);
}

void disableUpnpIn(GstElement *bin)
{
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        disableUpnp(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

QString sdpText(GstWebRTCSessionDescription *description)
{
    gchar *text = gst_sdp_message_as_text(description->sdp);
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

WebRtcPeer::WebRtcPeer(Role role, bool loopbackOnly, QObject *parent)
    : QObject(parent), m_role(role), m_loopbackOnly(loopbackOnly)
{
    gst::ensureInit();
    qRegisterMetaType<PeerStats>();
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst::make("webrtcbin", "webrtc");
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);

    GstElement *ice = nullptr;
    g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
            g_object_set(ice, "ice-tcp", FALSE, nullptr);
        if (m_loopbackOnly) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
        }
        gst_object_unref(ice);
    }

    if (m_role == Role::Publisher)
        g_signal_connect(m_webrtc, "on-negotiation-needed", G_CALLBACK(&WebRtcPeer::onNegotiationNeeded), this);
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&WebRtcPeer::onIceCandidate), this);
    g_signal_connect(m_webrtc, "notify::ice-connection-state", G_CALLBACK(&WebRtcPeer::onIceStateChanged), this);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&WebRtcPeer::onPadAdded), this);
    g_signal_connect(m_webrtc, "on-new-transceiver", G_CALLBACK(&WebRtcPeer::onNewTransceiver), this);

    m_firstFlight = std::make_shared<FirstFlight>();
    g_signal_connect(m_pipeline, "deep-element-added", G_CALLBACK(&WebRtcPeer::onElementAdded), this);

    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, &WebRtcPeer::onBusMessage, this, nullptr);
    gst_object_unref(bus);
}

WebRtcPeer::~WebRtcPeer()
{
    // Stopping joins the streaming threads, so no callback runs after this.
    g_signal_handlers_disconnect_by_data(m_webrtc, this);
    g_signal_handlers_disconnect_by_data(m_pipeline, this);
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    for (GstPad *pad : std::as_const(m_incomingPads))
        gst_object_unref(pad);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

void WebRtcPeer::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool WebRtcPeer::start()
{
    return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void WebRtcPeer::setIncomingPadHandler(std::function<void(GstPad *, int, quint32)> handler)
{
    QMutexLocker lock(&m_padMutex);
    m_padHandler = std::move(handler);
}

void WebRtcPeer::onNegotiationNeeded(GstElement *webrtc, gpointer data)
{
    auto *self = static_cast<WebRtcPeer *>(data);
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *p, gpointer d) { static_cast<WebRtcPeer *>(d)->onDescriptionCreated(p, "offer"); }, self,
        nullptr);
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
}

void WebRtcPeer::onDescriptionCreated(GstPromise *promise, const char *kind)
{
    // On a streaming thread; the peer lives until the pipeline has stopped.
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *description = nullptr;
    if (reply)
        gst_structure_get(reply, kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    gst_promise_unref(promise);
    if (!description) {
        post([this] { emit pipelineError(QStringLiteral("no session description")); });
        return;
    }
    const QString type = QString::fromLatin1(kind);
    const QString sdp = sdpText(description);
    post([this, description, type, sdp] {
        // The server hears of the description before local candidates start to flow.
        emit localDescription(type, sdp);
        disableUpnpIn(m_webrtc);
        g_signal_emit_by_name(m_webrtc, "set-local-description", description, nullptr);
        gst_webrtc_session_description_free(description);
    });
}

void WebRtcPeer::setRemoteDescription(const QString &type, const QString &sdp)
{
    GstSDPMessage *message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK) {
        emit pipelineError(QStringLiteral("unreadable session description"));
        return;
    }
    const bool offer = type == QLatin1String("offer");
    GstWebRTCSessionDescription *description =
        gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    disableUpnpIn(m_webrtc);
    // An offer is answered only once it has been taken: answering one that was refused would answer the offer
    // before it, which the other side no longer has.
    const GstPromiseChangeFunc taken =
        offer ? +[](GstPromise *p, gpointer d) { static_cast<WebRtcPeer *>(d)->onSetRemote(p, true); }
              : +[](GstPromise *p, gpointer d) { static_cast<WebRtcPeer *>(d)->onSetRemote(p, false); };
    GstPromise *promise = gst_promise_new_with_change_func(taken, this, nullptr);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
    m_remoteSet = true;
    for (const auto &[mline, candidate] : std::as_const(m_pendingCandidates))
        addRemoteCandidate(mline, candidate);
    m_pendingCandidates.clear();
}

void WebRtcPeer::onSetRemote(GstPromise *promise, bool offer)
{
    // On the session's own thread; the peer lives until the pipeline has stopped.
    QString failure;
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        failure = QStringLiteral("not answered");
    } else if (const GstStructure *reply = gst_promise_get_reply(promise);
               reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        failure = QString::fromUtf8(error ? error->message : "refused");
        g_clear_error(&error);
    }
    gst_promise_unref(promise);
    if (!failure.isEmpty()) {
        qCWarning(lcPeer) << "remote session description not taken:" << failure;
        post([this, failure] { emit remoteDescriptionFailed(failure); });
        return;
    }
    if (!offer)
        return;
    // Asked from the main thread: the session may still hold its own lock while it replies.
    post([this] {
        GstPromise *answer = gst_promise_new_with_change_func(
            [](GstPromise *p, gpointer d) { static_cast<WebRtcPeer *>(d)->onDescriptionCreated(p, "answer"); }, this,
            nullptr);
        g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, answer);
    });
}

void WebRtcPeer::addRemoteCandidate(int mlineIndex, const QString &candidate)
{
    if (m_loopbackOnly && !loopbackCandidate(candidate))
        return;
    if (!m_remoteSet) {
        m_pendingCandidates.append({mlineIndex, candidate});
        return;
    }
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", static_cast<guint>(mlineIndex),
                          candidate.toUtf8().constData());
}

void WebRtcPeer::onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    auto *self = static_cast<WebRtcPeer *>(data);
    const QString text = QString::fromUtf8(candidate);
    if (self->m_loopbackOnly && !loopbackCandidate(text))
        return;
    self->post([self, mline, text] { emit self->localCandidate(static_cast<int>(mline), text); });
}

void WebRtcPeer::onIceStateChanged(GObject *webrtc, GParamSpec *, gpointer data)
{
    auto *self = static_cast<WebRtcPeer *>(data);
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED) {
        self->post([self] {
            if (self->m_iceFailed)
                return;
            self->m_iceFailed = true;
            emit self->iceFailed();
        });
    } else if (state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED
               || state == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED) {
        self->post([self] { emit self->iceConnected(); });
    }
}

// ---- the DTLS handshake's first message -----------------------------------------------------------------------------

// ICE tells both ends at the same moment that the path works. When our first DTLS message reaches the media server a
// moment before it has set up its own side, the server drops it, and the DTLS library sends it again only after a
// second: the connection, and a late member's first picture with it, would wait that long. So until the server
// answers anything, the message is sent again after 50, 100, 200 and 400 ms; a server that did take it drops a copy
// as a replay.
struct WebRtcPeer::FirstFlight {
    QMutex mutex;
    GstPad *out = nullptr; // the pad it left on, with a reference
    QList<GstBuffer *> datagrams; // the message may take several
    bool answered = false;
    bool resending = false; // from then on the datagrams kept are the whole message

    ~FirstFlight()
    {
        for (GstBuffer *datagram : std::as_const(datagrams))
            gst_buffer_unref(datagram);
        if (out)
            gst_object_unref(out);
    }
};

namespace {

constexpr int kFirstFlightResendMs[] = {50, 100, 200, 400};
constexpr int kMaxFirstFlightDatagrams = 8;

// The first byte of a packet on a media connection tells DTLS records (20 to 63) from RTP and STUN.
bool isDtls(const guint8 *data, gsize size)
{
    return size >= 13 && data[0] >= 20 && data[0] <= 63;
}

// A handshake record (22) holding a ClientHello or a fragment of one (handshake type 1, right after the 13-byte
// record header).
bool isClientHello(const guint8 *data, gsize size)
{
    return size > 13 && data[0] == 22 && data[13] == 1;
}

GstBuffer *firstBufferOf(GstPadProbeInfo *info)
{
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
        return GST_PAD_PROBE_INFO_BUFFER(info);
    GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    return list && gst_buffer_list_length(list) > 0 ? gst_buffer_list_get(list, 0) : nullptr;
}

// Whether the datagram a probe sees (the first of a list) passes `test`.
bool probed(GstPadProbeInfo *info, bool (*test)(const guint8 *, gsize))
{
    GstBuffer *buffer = firstBufferOf(info);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    const bool passes = test(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    return passes;
}

} // namespace

void WebRtcPeer::onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer data)
{
    disableUpnp(element);
    static_cast<WebRtcPeer *>(data)->watchHandshake(element);
}

void WebRtcPeer::watchHandshake(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    const char *name = factory ? GST_OBJECT_NAME(factory) : "";
    const bool sending = qstrcmp(name, "dtlssrtpenc") == 0;
    if (!sending && qstrcmp(name, "dtlssrtpdec") != 0)
        return;
    GstPad *pad = gst_element_get_static_pad(element, sending ? "src" : "sink");
    if (!pad)
        return;
    struct Watch {
        WebRtcPeer *peer;
        std::shared_ptr<FirstFlight> flight;
    };
    const auto types = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);
    const auto forget = [](gpointer data) { delete static_cast<Watch *>(data); };
    if (sending) {
        // Streaming thread: the datagrams of the first ClientHello are kept, and the resending starts on the main
        // thread.
        gst_pad_add_probe(
            pad, types,
            [](GstPad *pad, GstPadProbeInfo *info, gpointer data) {
                auto *watch = static_cast<Watch *>(data);
                const bool hello = probed(info, &isClientHello);
                FirstFlight &flight = *watch->flight;
                QMutexLocker lock(&flight.mutex);
                if (flight.answered)
                    return GST_PAD_PROBE_REMOVE;
                if (!hello || flight.resending || flight.datagrams.size() >= kMaxFirstFlightDatagrams)
                    return GST_PAD_PROBE_OK;
                flight.datagrams.append(gst_buffer_copy_deep(firstBufferOf(info)));
                if (!flight.out) {
                    flight.out = GST_PAD(gst_object_ref(pad));
                    WebRtcPeer *peer = watch->peer;
                    peer->post([peer] { peer->resendFirstFlight(0); });
                }
                return GST_PAD_PROBE_OK;
            },
            new Watch{this, m_firstFlight}, forget);
    } else {
        // Anything of DTLS from the server is its answer.
        gst_pad_add_probe(
            pad, types,
            [](GstPad *, GstPadProbeInfo *info, gpointer data) {
                auto *watch = static_cast<Watch *>(data);
                if (!probed(info, &isDtls))
                    return GST_PAD_PROBE_OK;
                QMutexLocker lock(&watch->flight->mutex);
                watch->flight->answered = true;
                return GST_PAD_PROBE_REMOVE;
            },
            new Watch{this, m_firstFlight}, forget);
    }
    gst_object_unref(pad);
}

void WebRtcPeer::resendFirstFlight(int attempt)
{
    if (attempt >= int(std::size(kFirstFlightResendMs)))
        return;
    QTimer::singleShot(kFirstFlightResendMs[attempt], this, [this, attempt] {
        QList<GstBuffer *> datagrams;
        GstPad *out = nullptr;
        {
            QMutexLocker lock(&m_firstFlight->mutex);
            m_firstFlight->resending = true;
            if (m_firstFlight->answered || m_firstFlight->datagrams.isEmpty())
                return;
            for (GstBuffer *datagram : std::as_const(m_firstFlight->datagrams))
                datagrams.append(gst_buffer_ref(datagram));
            out = GST_PAD(gst_object_ref(m_firstFlight->out));
        }
        qCDebug(lcPeer) << "the server has not answered the DTLS handshake: its first message goes again";
        for (GstBuffer *datagram : std::as_const(datagrams))
            gst_pad_push(out, datagram);
        gst_object_unref(out);
        resendFirstFlight(attempt + 1);
    });
}

void WebRtcPeer::onNewTransceiver(GstElement *, GObject *transceiver, gpointer data)
{
    if (static_cast<WebRtcPeer *>(data)->m_role == Role::Subscriber)
        g_object_set(transceiver, "do-nack", TRUE, nullptr);
}

void WebRtcPeer::onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    auto *self = static_cast<WebRtcPeer *>(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    int mline = -1;
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        guint index = 0;
        g_object_get(transceiver, "mlineindex", &index, nullptr);
        mline = static_cast<int>(index);
        gst_object_unref(transceiver);
    }
    guint ssrc = 0;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    if (caps && !gst_caps_is_empty(caps))
        gst_structure_get_uint(gst_caps_get_structure(caps, 0), "ssrc", &ssrc);
    if (caps)
        gst_caps_unref(caps);
    QMutexLocker lock(&self->m_padMutex);
    if (ssrc)
        self->m_incomingPads.insert(ssrc, GST_PAD(gst_object_ref(pad)));
    if (self->m_padHandler)
        self->m_padHandler(pad, mline, ssrc);
}

void WebRtcPeer::releaseIncomingExcept(const QSet<quint32> &ssrcs)
{
    QList<GstPad *> gone;
    {
        QMutexLocker lock(&m_padMutex);
        for (auto it = m_incomingPads.begin(); it != m_incomingPads.end();) {
            if (ssrcs.contains(it.key())) {
                ++it;
                continue;
            }
            gone.append(it.value());
            it = m_incomingPads.erase(it);
        }
    }
    for (GstPad *pad : std::as_const(gone)) {
        releaseBranch(pad);
        gst_object_unref(pad);
    }
}

void WebRtcPeer::releaseBranch(GstPad *source)
{
    // Whatever still comes out of the pad is dropped before it looks for its peer, so unlinking is safe.
    gst_pad_add_probe(
        source, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr, nullptr);
    GstPad *sink = gst_pad_get_peer(source);
    if (!sink)
        return;
    GstElement *branch = gst_pad_get_parent_element(sink);
    gst_pad_unlink(source, sink);
    gst_object_unref(sink);
    if (!branch)
        return;
    {
        QMutexLocker lock(&m_elementsMutex);
        m_levels.removeIf(
            [branch](GstElement *level) { return gst_object_has_as_ancestor(GST_OBJECT(level), GST_OBJECT(branch)); });
    }
    // Stopping the branch joins its streaming thread: nothing calls into its sinks' contexts after this.
    gst_element_set_state(branch, GST_STATE_NULL);
    {
        QMutexLocker lock(&m_elementsMutex);
        std::erase_if(m_sinks, [branch](const std::shared_ptr<SinkContext> &context) {
            return gst_object_has_as_ancestor(GST_OBJECT(context->sink), GST_OBJECT(branch));
        });
    }
    gst_bin_remove(GST_BIN(m_pipeline), branch);
    gst_object_unref(branch);
}

GstElement *WebRtcPeer::attachVideoSink(const QString &key, GstElement *sink, GstElement *gate)
{
    if (!sink)
        sink = gst::make("appsink");
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 1, "drop", TRUE, "emit-signals", FALSE, nullptr);
    gst_caps_unref(caps);
    auto context = std::make_shared<SinkContext>();
    context->peer = this;
    context->key = key;
    context->sink = sink;
    context->gate = gate;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &WebRtcPeer::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, context.get(), nullptr);

    // When the element before the sink scales, the size of what it takes in is watched: the size asked of it
    // follows from that and the views' size.
    GstPad *in = gst_element_get_static_pad(sink, "sink");
    GstPad *upstream = in ? gst_pad_get_peer(in) : nullptr;
    GstElement *scaler = upstream ? gst_pad_get_parent_element(upstream) : nullptr;
    GstElementFactory *factory = scaler ? gst_element_get_factory(scaler) : nullptr;
    if (factory && qstrcmp(GST_OBJECT_NAME(factory), "videoconvertscale") == 0) {
        GstPad *scalerIn = gst_element_get_static_pad(scaler, "sink");
        gst_pad_add_probe(
            scalerIn, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            [](GstPad *, GstPadProbeInfo *info, gpointer data) {
                GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
                if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
                    return GST_PAD_PROBE_OK;
                GstCaps *caps = nullptr;
                gst_event_parse_caps(event, &caps);
                int width = 0, height = 0;
                const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
                if (!s || !gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
                    return GST_PAD_PROBE_OK;
                auto *context = static_cast<SinkContext *>(data);
                QPointer<WebRtcPeer> peer = context->peer;
                if (!peer)
                    return GST_PAD_PROBE_OK;
                {
                    QMutexLocker lock(&peer->m_elementsMutex);
                    context->native = QSize(width, height);
                }
                peer->post([peer, weak = context->weak_from_this()] {
                    if (const std::shared_ptr<SinkContext> live = weak.lock(); peer && live)
                        peer->resize(live);
                });
                return GST_PAD_PROBE_OK;
            },
            context.get(), nullptr);
        gst_object_unref(scalerIn);
    }
    if (scaler)
        gst_object_unref(scaler);
    if (upstream)
        gst_object_unref(upstream);
    if (in)
        gst_object_unref(in);

    {
        QMutexLocker lock(&m_elementsMutex);
        m_sinks.push_back(std::move(context));
    }
    post([this, key] { emit videoSinkAttached(key); });
    return sink;
}

void WebRtcPeer::setFrameDemand(const QString &key, bool shown, QSize box, bool cover)
{
    QList<std::shared_ptr<SinkContext>> changed;
    {
        QMutexLocker lock(&m_elementsMutex);
        for (const std::shared_ptr<SinkContext> &context : m_sinks) {
            if (context->key != key)
                continue;
            if (context->gate)
                g_object_set(context->gate, "drop", !shown, nullptr);
            context->box = box;
            context->cover = cover;
            changed.append(context);
        }
    }
    for (const std::shared_ptr<SinkContext> &context : std::as_const(changed))
        resize(context);
}

void WebRtcPeer::resize(const std::shared_ptr<SinkContext> &context)
{
    QSize target;
    {
        QMutexLocker lock(&m_elementsMutex);
        if (context->native.isEmpty())
            return; // the size of the frames is not known yet: they come as they are
        target = context->box.isEmpty()
                     ? context->native
                     : context->native.scaled(context->box,
                                              context->cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Frames are only made smaller here: a larger picture costs more to convert and to copy than to draw
        // enlarged.
        if (target.width() > context->native.width() || target.height() > context->native.height())
            target = context->native;
        target = target.expandedTo(QSize(2, 2));
        if (target == context->asked)
            return;
        context->asked = target;
    }
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                        target.width(), "height", G_TYPE_INT, target.height(), "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(context->sink, "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (GstPad *in = gst_element_get_static_pad(context->sink, "sink")) {
        gst_pad_push_event(in, gst_event_new_reconfigure());
        gst_object_unref(in);
    }
}

GstFlowReturn WebRtcPeer::onNewSample(GstAppSink *sink, gpointer data)
{
    auto *context = static_cast<SinkContext *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    if (context->pending.exchange(true)) {
        gst_sample_unref(sample); // the main thread has not taken the last one yet
        return GST_FLOW_OK;
    }
    // The image refers to the decoded buffer itself, which stays mapped until the last copy of the image is gone.
    struct Mapped {
        GstVideoFrame frame;
        GstSample *sample;
    };
    GstVideoInfo info;
    auto *mapped = new Mapped{{}, sample};
    QImage image;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&mapped->frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        image = QImage(
            static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)), info.width, info.height,
            GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32,
            [](void *data) {
                auto *m = static_cast<Mapped *>(data);
                gst_video_frame_unmap(&m->frame);
                gst_sample_unref(m->sample);
                delete m;
            },
            mapped);
    } else {
        gst_sample_unref(sample);
        delete mapped;
    }
    if (image.isNull()) {
        context->pending = false;
        return GST_FLOW_OK;
    }
    QPointer<WebRtcPeer> peer = context->peer;
    if (peer) {
        QMetaObject::invokeMethod(
            peer.data(),
            [peer, weak = context->weak_from_this(), image] {
                const std::shared_ptr<SinkContext> live = weak.lock();
                if (!live)
                    return; // its branch was let go of meanwhile
                live->pending = false;
                emit peer->frame(live->key, image);
            },
            Qt::QueuedConnection);
    }
    return GST_FLOW_OK;
}

GstElement *WebRtcPeer::makeLevel(const QString &key, int intervalMs, GstElement *level)
{
    if (!level)
        level = gst::make("level", key.toUtf8().constData());
    g_object_set(level, "interval", static_cast<guint64>(qMax(intervalMs, 50)) * GST_MSECOND, "post-messages",
                 intervalMs > 0, nullptr);
    QMutexLocker lock(&m_elementsMutex);
    m_levels.append(level);
    return level;
}

void WebRtcPeer::setLevelInterval(int intervalMs)
{
    QMutexLocker lock(&m_elementsMutex);
    for (GstElement *level : std::as_const(m_levels))
        g_object_set(level, "interval", static_cast<guint64>(qMax(intervalMs, 50)) * GST_MSECOND, "post-messages",
                     intervalMs > 0, nullptr);
}

GstBusSyncReply WebRtcPeer::onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *self = static_cast<WebRtcPeer *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            double peak = -700;
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            const GValue *value = gst_structure_get_value(s, "rms");
            if (value && G_VALUE_HOLDS_BOXED(value)) {
                auto *channels = static_cast<GValueArray *>(g_value_get_boxed(value));
                for (guint i = 0; channels && i < channels->n_values; ++i)
                    peak = std::max(peak, g_value_get_double(g_value_array_get_nth(channels, i)));
            }
            G_GNUC_END_IGNORE_DEPRECATIONS
            const QString key = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)));
            self->post([self, key, peak] { emit self->level(key, peak); });
        }
        break;
    }
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "error");
        g_clear_error(&error);
        qCWarning(lcPeer) << "media pipeline error:" << text;
        self->post([self, text] { emit self->pipelineError(text); });
        break;
    }
    default:
        break;
    }
    // A dropped message is the handler's to release; kept, it would hold its source element (and the pipeline
    // itself, for the pipeline's own messages) alive for good.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void WebRtcPeer::requestStats()
{
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *p, gpointer d) {
            auto *self = static_cast<WebRtcPeer *>(d);
            const GstStructure *reply = gst_promise_get_reply(p);
            PeerStats stats;
            if (reply) {
                struct Totals {
                    PeerStats *stats;
                    QHash<guint, quint64> sent, received;
                    qint64 lost = 0;
                    quint64 packets = 0;
                    double fractionLost = -1;
                } totals{&stats, {}, {}};
                gst_structure_foreach(
                    reply,
                    [](GQuark, const GValue *value, gpointer d) -> gboolean {
                        auto *t = static_cast<Totals *>(d);
                        if (!GST_VALUE_HOLDS_STRUCTURE(value))
                            return TRUE;
                        const GstStructure *s = gst_value_get_structure(value);
                        GstWebRTCStatsType type;
                        if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                            return TRUE;
                        guint ssrc = 0;
                        gst_structure_get_uint(s, "ssrc", &ssrc);
                        guint64 bytes = 0;
                        if (type == GST_WEBRTC_STATS_OUTBOUND_RTP && gst_structure_get_uint64(s, "bytes-sent", &bytes))
                            t->sent.insert(ssrc, bytes);
                        if (type == GST_WEBRTC_STATS_INBOUND_RTP) {
                            if (gst_structure_get_uint64(s, "bytes-received", &bytes))
                                t->received.insert(ssrc, bytes);
                            gint64 lost = 0;
                            guint64 packets = 0;
                            if (gst_structure_get_int64(s, "packets-lost", &lost))
                                t->lost += std::max<gint64>(lost, 0);
                            if (gst_structure_get_uint64(s, "packets-received", &packets))
                                t->packets += packets;
                        }
                        if (type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP) {
                            double rtt = 0, fraction = 0;
                            if (gst_structure_get_double(s, "round-trip-time", &rtt))
                                t->stats->rttMs = std::max(t->stats->rttMs, rtt * 1000.0);
                            if (gst_structure_get_double(s, "fraction-lost", &fraction))
                                t->fractionLost = std::max(t->fractionLost, fraction);
                        }
                        return TRUE;
                    },
                    &totals);
                for (quint64 b : std::as_const(totals.sent))
                    stats.bytesSent += b;
                for (quint64 b : std::as_const(totals.received))
                    stats.bytesReceived += b;
                if (totals.packets + totals.lost > 0)
                    stats.downLossPct = 100.0 * totals.lost / double(totals.packets + totals.lost);
                if (totals.fractionLost >= 0)
                    stats.upLossPct = 100.0 * totals.fractionLost;
            }
            gst_promise_unref(p);
            self->post([self, stats] { emit self->stats(stats); });
        },
        this, nullptr);
    g_signal_emit_by_name(m_webrtc, "get-stats", nullptr, promise);
}

} // namespace av
