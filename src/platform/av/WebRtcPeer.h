// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// One WebRTC connection with the room media server: a GStreamer pipeline around a webrtcbin. The owner builds the
// media branches into pipeline(); the peer does the offer/answer and candidates, posts frames, audio levels and
// statistics to the main thread, and reports ICE failure. All signals arrive on the main thread.

#include "platform/av/GstCommon.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace av {

struct PeerStats {
    quint64 bytesSent = 0;
    quint64 bytesReceived = 0;
    double rttMs = -1; // -1: not known
    double upLossPct = 0;
    double downLossPct = 0;
};

class WebRtcPeer : public QObject {
    Q_OBJECT
public:
    enum class Role { Publisher, Subscriber };

    // loopbackOnly: gather candidates on 127.0.0.1 only and drop remote candidates elsewhere.
    WebRtcPeer(Role role, bool loopbackOnly, QObject *parent = nullptr);
    ~WebRtcPeer() override;

    [[nodiscard]] GstElement *pipeline() const { return m_pipeline; }
    [[nodiscard]] GstElement *webrtc() const { return m_webrtc; }
    [[nodiscard]] Role role() const { return m_role; }

    // Sets the pipeline playing. A publisher's offer follows as localDescription().
    bool start();
    // A remote offer is answered (localDescription) only once it has been taken; one that is not taken is reported
    // as remoteDescriptionFailed and left unanswered.
    void setRemoteDescription(const QString &type, const QString &sdp);
    void addRemoteCandidate(int mlineIndex, const QString &candidate);
    void requestStats();

    // Subscriber: called on a streaming thread for each incoming stream pad, with the index of the m-line the
    // connection gave it to and its SSRC (0 when not known).
    void setIncomingPadHandler(std::function<void(GstPad *pad, int mlineIndex, quint32 ssrc)> handler);
    // Releases the branches behind incoming streams whose SSRC is not among these (streams the other side stopped
    // sending for good).
    void releaseIncomingExcept(const QSet<quint32> &ssrcs);

    // Makes appsink deliver its frames as frame(key, image) (frames are dropped while one is still on its way to
    // the main thread). A new appsink is made when sink is null. When the element before the sink converts and
    // scales, frames come at the size setFrameDemand() asks for; a valve given as gate drops the decoded frames
    // before they are converted while nobody shows them.
    GstElement *attachVideoSink(const QString &key, GstElement *sink = nullptr, GstElement *gate = nullptr);
    // What the views want of the frames under key: whether they are shown at all, and the size of the largest view
    // (device pixels; invalid: the stream's own size) with the picture fitted into it or covering it.
    void setFrameDemand(const QString &key, bool shown, QSize box, bool cover);
    // A level element whose readings come out as level(key, dB) every intervalMs: made with the name key when
    // level is null, else the given one, which must already be named key.
    GstElement *makeLevel(const QString &key, int intervalMs, GstElement *level = nullptr);
    void setLevelInterval(int intervalMs);

    [[nodiscard]] bool isIceFailed() const { return m_iceFailed; }

signals:
    void localDescription(const QString &type, const QString &sdp);
    void remoteDescriptionFailed(const QString &reason);
    void localCandidate(int mlineIndex, const QString &candidate);
    void iceConnected();
    void iceFailed();
    void frame(const QString &key, const QImage &image);
    // A video sink was attached under key (its frames follow): the owner tells it what the views want.
    void videoSinkAttached(const QString &key);
    void level(const QString &key, double db);
    void stats(const PeerStats &stats);
    void pipelineError(const QString &message);

private:
    // Lives as long as its sink is in the pipeline; what is queued for the main thread holds it weakly.
    struct SinkContext : std::enable_shared_from_this<SinkContext> {
        QPointer<WebRtcPeer> peer;
        QString key;
        std::atomic<bool> pending{false};
        GstElement *sink = nullptr;
        GstElement *gate = nullptr;
        // Guarded by the peer's m_elementsMutex.
        QSize native; // the size of the frames before scaling, once known
        QSize box;
        bool cover = false;
        QSize asked; // the size the sink's caps ask for now
    };
    static GstFlowReturn onNewSample(GstAppSink *sink, gpointer data);
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer data);
    static void onNegotiationNeeded(GstElement *webrtc, gpointer data);
    static void onIceCandidate(GstElement *webrtc, guint mline, gchar *candidate, gpointer data);
    static void onIceStateChanged(GObject *webrtc, GParamSpec *spec, gpointer data);
    static void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data);
    static void onNewTransceiver(GstElement *webrtc, GObject *transceiver, gpointer data);
    static void onElementAdded(GstBin *pipeline, GstBin *bin, GstElement *element, gpointer data);
    // The DTLS handshake's first message (our ClientHello), kept to be sent again until the server answers.
    struct FirstFlight;
    void watchHandshake(GstElement *element);
    void resendFirstFlight(int attempt);
    void onDescriptionCreated(GstPromise *promise, const char *kind);
    void releaseBranch(GstPad *source);
    void post(std::function<void()> fn);
    void onSetRemote(GstPromise *promise, bool offer);
    void resize(const std::shared_ptr<SinkContext> &context);

    Role m_role;
    bool m_loopbackOnly;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    QMutex m_elementsMutex; // guards m_sinks and m_levels, which grow on streaming threads
    std::vector<std::shared_ptr<SinkContext>> m_sinks;
    QList<GstElement *> m_levels;
    QMutex m_padMutex; // guards m_padHandler and m_incomingPads
    std::function<void(GstPad *, int, quint32)> m_padHandler;
    QHash<quint32, GstPad *> m_incomingPads; // by SSRC, with a reference
    bool m_remoteSet = false;
    QList<QPair<int, QString>> m_pendingCandidates;
    bool m_iceFailed = false;
    std::shared_ptr<FirstFlight> m_firstFlight;
};

} // namespace av

Q_DECLARE_METATYPE(av::PeerStats)
