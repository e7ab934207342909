// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/GstAvEngine.h"

#include "platform/av/AvDevices.h"
#include "platform/av/BackgroundMusic.h"
#include "platform/av/CallStatistics.h"
#include "platform/av/JanusConnection.h"
#include "platform/av/JanusSubscription.h"
#include "platform/av/LocalSources.h"
#include "platform/av/MediaBranches.h"
#include "platform/av/RoomPublisher.h"
#include "platform/av/SubscriberSet.h"
#include "platform/av/VideoViews.h"
#include "platform/av/WebRtcPeer.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>

namespace av {

namespace {

constexpr int kVideoRoomNoSuchRoom = 426;
constexpr int kVideoRoomUnauthorized = 433;
constexpr int kStatisticsIntervalMs = 2000;
constexpr int kMaxReconnectDelayMs = 4000;

int volumeFromDb(double db)
{
    return std::clamp(static_cast<int>(std::lround((db + 60.0) * 100.0 / 60.0)), 0, 100);
}

} // namespace

GstAvEngine::GstAvEngine(AvEngineOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_views(std::make_unique<VideoViews>(&m_localFrameHook)),
      m_statistics(std::make_unique<CallStatistics>()),
      m_sources(std::make_unique<LocalSources>(m_options.useDevices, m_options.toneWhenNoMicrophone, &audioDataHook)),
      m_publisher(std::make_unique<RoomPublisher>(m_room, *m_sources)),
      m_subscribers(std::make_unique<SubscriberSet>(m_room, m_options.playRemoteAudio, &audioDataHook)),
      m_music(std::make_unique<BackgroundMusic>())
{
    gst::ensureInit();
    connect(m_views.get(), &VideoViews::firstFrame, this, &GstAvEngine::firstFrame);
    connect(m_views.get(), &VideoViews::localFramesWantedChanged, this,
            [this](bool wanted) { m_sources->setPreviewWanted(wanted); });
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &GstAvEngine::connectServer);
    connect(m_publisher.get(), &RoomPublisher::streamChanged, this, &GstAvEngine::streamChanged);
    connect(m_publisher.get(), &RoomPublisher::error, this, &GstAvEngine::reportError);
    connect(m_views.get(), &VideoViews::frameDemandChanged, this,
            [this](const QString &key, const VideoViews::Demand &demand) {
                m_peers.removeAll(nullptr);
                for (const QPointer<WebRtcPeer> &peer : std::as_const(m_peers))
                    peer->setFrameDemand(key, demand.shown, demand.box, demand.cover);
            });
    connect(m_publisher.get(), &RoomPublisher::peerCreated, this, [this](WebRtcPeer *peer, bool share) {
        watchFrameDemand(peer);
        connect(peer, &WebRtcPeer::frame, m_views.get(), &VideoViews::onFrame);
        connect(peer, &WebRtcPeer::level, this, &GstAvEngine::onLevel);
        if (!share)
            connect(peer, &WebRtcPeer::stats, this, [this](const PeerStats &s) { m_statistics->setUpStats(s); });
    });
    connect(m_publisher.get(), &RoomPublisher::cameraStopping, this, [this] {
        m_music->interrupt(m_publisher->camera().peer.get()); // the music is mixed into the camera's sound
        m_volumes.remove(QString());
    });
    connect(m_subscribers.get(), &SubscriberSet::userChanged, this, &GstAvEngine::onUserChanged);
    connect(m_subscribers.get(), &SubscriberSet::peerCreated, this, [this](WebRtcPeer *peer) {
        watchFrameDemand(peer);
        connect(peer, &WebRtcPeer::frame, m_views.get(), &VideoViews::onFrame);
        connect(peer, &WebRtcPeer::level, this, &GstAvEngine::onLevel);
        connect(peer, &WebRtcPeer::stats, this, [this](const PeerStats &s) { m_statistics->setDownStats(s); });
    });
    connect(&m_volumeTimer, &QTimer::timeout, this, &GstAvEngine::reportVolumes);
    m_statsTimer.setInterval(kStatisticsIntervalMs);
    connect(&m_statsTimer, &QTimer::timeout, this, &GstAvEngine::pollStatistics);
}

GstAvEngine::~GstAvEngine()
{
    stopBGM();
    leaveServer();
}

void GstAvEngine::watchFrameDemand(WebRtcPeer *peer)
{
    // Each stream's frames are converted only while a view shows them, at the size of its largest view.
    m_peers.removeAll(nullptr);
    m_peers.append(peer);
    connect(peer, &WebRtcPeer::videoSinkAttached, this, [this, peer](const QString &key) {
        const VideoViews::Demand demand = m_views->demandOf(key);
        peer->setFrameDemand(key, demand.shown, demand.box, demand.cover);
    });
}

bool GstAvEngine::loopbackServer() const
{
    const QHostAddress host(m_options.roomServer.host());
    return !host.isNull() && host.isLoopback();
}

void GstAvEngine::reportError(int code, const QString &message)
{
    if (m_delegate)
        m_delegate->onError(code, message);
}

void GstAvEngine::setLogLevel(int)
{
    // The engine logs through the "velmora.av" categories, switched by the application's logging rules; no level
    // ever logs a signature or a key.
}

// ---- room -----------------------------------------------------------------------------------------------------------

void GstAvEngine::enterRoom(const EnterRoomParams &params, AppScene)
{
    enter(params, [this](int result) {
        if (!m_delegate)
            return;
        m_delegate->onEnterRoom(result);
        if (result < 0)
            m_delegate->onError(result, QStringLiteral("进入音视频房间失败"));
    });
}

void GstAvEngine::enter(const EnterRoomParams &params, std::function<void(int)> done)
{
    leaveServer();
    if (params.roomId == 0 || params.userId.isEmpty() || params.userId.size() > kMaxUserIdLength
        || params.userSig.isEmpty() || !m_options.roomServer.isValid()) {
        QMetaObject::invokeMethod(
            this, [done] { done(ErrInvalidParams); }, Qt::QueuedConnection);
        return;
    }
    m_room.params = params;
    m_enterDone = std::move(done);
    m_room.inRoom = true;
    m_room.entered = false;
    m_reconnectDelayMs = 500;
    m_enterClock.start();
    qCDebug(lcAv) << "entering room" << params.roomId << "as" << params.userId;
    connectServer();
}

void GstAvEngine::renewSignature(const QString &userSig)
{
    // The server's gate holds the session to the user the first token named: a renewed token is the same user's.
    if (!m_room.inRoom || userSig.isEmpty())
        return;
    m_room.params.userSig = userSig;
    if (m_room.janus)
        m_room.janus->setToken(sessionTokenOf(userSig));
}

void GstAvEngine::connectServer()
{
    if (!m_room.inRoom)
        return;
    delete m_room.janus;
    m_room.janus = new JanusConnection(this);
    m_room.loopbackOnly = loopbackServer();
    connect(m_room.janus, &JanusConnection::ready, this, &GstAvEngine::onServerReady);
    connect(m_room.janus, &JanusConnection::failed, this, &GstAvEngine::onServerFailed);
    connect(m_room.janus, &JanusConnection::lost, this, &GstAvEngine::onServerLost);
    connect(m_room.janus, &JanusConnection::event, this, &GstAvEngine::onRoomEvent);
    connect(m_room.janus, &JanusConnection::remoteCandidate, this, [this](qint64 handle, int mline, const QString &c) {
        m_publisher->addRemoteCandidate(handle, mline, c);
        m_subscribers->addRemoteCandidate(handle, mline, c);
    });
    connect(m_room.janus, &JanusConnection::handleState, this,
            [this](qint64 handle, const QString &kind, const QJsonObject &) {
                if (kind == QLatin1String("slowlink")) {
                    m_statistics->onSlowlink();
                } else if (kind == QLatin1String("hangup")) {
                    // The server ended a media connection: build it again.
                    if (m_publisher->ownsHandle(handle)) {
                        m_publisher->onHangup(handle);
                    } else if (m_subscribers->ownsHandle(handle)) {
                        m_subscribers->dropSubscription();
                        m_subscribers->scheduleSubscriptionUpdate();
                    }
                }
            });
    m_room.janus->open(m_options.roomServer, sessionTokenOf(m_room.params.userSig));
}

void GstAvEngine::onServerReady()
{
    m_room.janus->attach(kVideoRoomPlugin, [this](qint64 handle) {
        if (!handle) {
            onServerFailed(ErrRoomRefused, QStringLiteral("attach refused"));
            return;
        }
        m_presenceHandle = handle;
        // The room is made by the service that issued the signature; it lets in only holders of a token for it.
        m_room.janus->message(m_presenceHandle,
                              {{QStringLiteral("request"), QStringLiteral("join")},
                               {QStringLiteral("ptype"), QStringLiteral("publisher")},
                               {QStringLiteral("room"), qint64(m_room.params.roomId)},
                               {QStringLiteral("token"), roomTokenOf(m_room.params.userSig)},
                               {QStringLiteral("display"), displayFor(m_room.params.userId, false)}},
                              {}, [this](const QJsonObject &reply) {
                                  if (reply.value(QStringLiteral("videoroom")).toString() != QLatin1String("joined")) {
                                      const int error = reply.value(QStringLiteral("error_code")).toInt();
                                      onServerFailed(error == kVideoRoomNoSuchRoom     ? int(ErrRoomNotFound)
                                                     : error == kVideoRoomUnauthorized ? int(ErrSignatureRefused)
                                                                                       : int(ErrRoomRefused),
                                                     reply.value(QStringLiteral("error")).toString());
                                      return;
                                  }
                                  m_room.presenceId = reply.value(QStringLiteral("id")).toInteger();
                                  for (const QJsonValue &a : reply.value(QStringLiteral("attendees")).toArray())
                                      onRoomEvent(m_presenceHandle, {{QStringLiteral("joining"), a}}, {});
                                  m_subscribers->addPublishers(reply.value(QStringLiteral("publishers")).toArray());
                                  m_subscribers->rejoined();
                                  finishEnter(int(m_enterClock.elapsed()));
                              });
    });
}

void GstAvEngine::finishEnter(int result)
{
    const bool first = !m_room.entered;
    m_room.entered = true;
    m_reconnectDelayMs = 500;
    m_statsTimer.start();
    m_publisher->schedulePublisherUpdate();
    // Streams already in the room came with the join reply, before the engine counted as entered: subscribe to them
    // now, or they would only be seen once someone else comes or goes.
    m_subscribers->scheduleSubscriptionUpdate();
    if (std::exchange(m_connectionLost, false) && m_delegate)
        m_delegate->onConnectionRecovery();
    if (first && m_enterDone) {
        auto done = std::move(m_enterDone);
        m_enterDone = {};
        done(result);
    }
}

void GstAvEngine::onServerFailed(int code, const QString &reason)
{
    qCWarning(lcAv) << "room server:" << code << reason;
    if (!m_room.inRoom)
        return;
    if (m_room.entered) {
        // Coming back after a loss: keep trying.
        onServerLost();
        return;
    }
    int result = ErrRoomRefused;
    if (code == 0)
        result = ErrServerUnreachable;
    else if (code == 403)
        result = ErrSignatureRefused;
    else if (code < 0)
        result = code;
    auto done = std::move(m_enterDone);
    m_enterDone = {};
    leaveServer();
    if (done)
        done(result);
}

void GstAvEngine::onServerLost()
{
    if (!m_room.inRoom)
        return;
    const bool wasConnected = m_presenceHandle != 0;
    m_publisher->stopAll();
    m_presenceHandle = 0;
    m_subscribers->reset();
    if (m_room.janus) {
        m_room.janus->disconnect(this);
        m_room.janus->deleteLater();
        m_room.janus = nullptr;
    }
    if (wasConnected) {
        m_connectionLost = true;
        emit connectionLost();
        reportError(ErrConnectionLost, QStringLiteral("音视频服务器连接断开，正在重连"));
    }
    scheduleReconnect();
}

void GstAvEngine::scheduleReconnect()
{
    m_reconnectTimer.start(m_reconnectDelayMs);
    m_reconnectDelayMs = std::min(m_reconnectDelayMs * 2, kMaxReconnectDelayMs);
}

void GstAvEngine::leaveServer()
{
    m_reconnectTimer.stop();
    m_publisher->cancelUpdate();
    m_statsTimer.stop();
    m_publisher->stopAll();
    m_subscribers->leave();
    if (m_room.janus) {
        m_room.janus->disconnect(this);
        m_room.janus->close();
        m_room.janus->deleteLater();
        m_room.janus = nullptr;
    }
    m_presenceHandle = 0;
    m_connectionLost = false;
    m_volumes.clear();
    m_room.inRoom = false;
    m_room.entered = false;
}

void GstAvEngine::exitRoom()
{
    const bool wasIn = m_room.inRoom;
    stopBGM();
    m_publisher->withdraw(ErrConnectionLost);
    leaveServer();
    if (wasIn && m_delegate)
        m_delegate->onExitRoom(0);
}

// ---- room events ----------------------------------------------------------------------------------------------------

void GstAvEngine::onRoomEvent(qint64 handle, const QJsonObject &data, const QJsonObject &jsep)
{
    if (m_subscribers->ownsHandle(handle)) {
        m_subscribers->onSubscriptionEvent(data, jsep);
        return;
    }
    if (handle != m_presenceHandle)
        return;
    m_subscribers->onRoomEvent(data);
    if (data.value(QStringLiteral("videoroom")).toString() == QLatin1String("destroyed"))
        onServerLost();
}

void GstAvEngine::onUserChanged(const QString &userId, const UserState &was, const UserState &is)
{
    if (is.present && !was.present && m_delegate)
        m_delegate->onRemoteUserEnterRoom(userId);
    if (was.video != is.video) {
        if (m_delegate)
            m_delegate->onUserVideoAvailable(userId, is.video);
        emit streamChanged(userId, 'v', is.video);
    }
    if (was.audio != is.audio) {
        if (m_delegate)
            m_delegate->onUserAudioAvailable(userId, is.audio);
        emit streamChanged(userId, 'a', is.audio);
    }
    if (was.share != is.share) {
        if (m_delegate)
            m_delegate->onUserSubStreamAvailable(userId, is.share);
        emit streamChanged(userId, 's', is.share);
    }
    if (!is.video)
        m_views->forgetFirstFrame(keyFor(userId, false));
    if (!is.share)
        m_views->forgetFirstFrame(keyFor(userId, true));
    if (!is.audio)
        m_volumes.remove(userId); // its last level is not its level any more
    if (was.present && !is.present && m_delegate)
        m_delegate->onRemoteUserLeaveRoom(userId, 0);
}

// ---- local media ----------------------------------------------------------------------------------------------------

void GstAvEngine::setPublishing(bool video, bool audio, std::function<void(int)> done)
{
    m_publisher->setPublishing(video, audio, std::move(done));
}

void GstAvEngine::setSharing(bool on, std::function<void(int)> done)
{
    m_publisher->setSharing(on, std::move(done));
}

bool GstAvEngine::isPublishingVideo() const
{
    return m_publisher->wantsVideo();
}

bool GstAvEngine::isPublishingAudio() const
{
    return m_publisher->wantsAudio();
}

bool GstAvEngine::isSharing() const
{
    return m_publisher->wantsShare();
}

void GstAvEngine::setVideoEncoderParam(const VideoEncParam &param)
{
    m_sources->setEncoderParam(param);
}

void GstAvEngine::setVideoEncoderMirror(bool mirror)
{
    m_sources->setEncoderMirror(mirror);
}

void GstAvEngine::setVideoEncoderRotation(int rotation)
{
    m_sources->setEncoderRotation(rotation);
}

void GstAvEngine::setBeautyStyle(int, int beauty, int whiteness, int ruddiness)
{
    m_sources->setBeautyStyle(beauty, whiteness, ruddiness);
}

void GstAvEngine::startLocalAudio()
{
    setPublishing(isPublishingVideo(), true);
}

void GstAvEngine::stopLocalAudio()
{
    setPublishing(isPublishingVideo(), false);
}

void GstAvEngine::muteLocalAudio(bool mute)
{
    m_sources->setMuted(mute);
}

void GstAvEngine::enableAudioVolumeEvaluation(int intervalMs)
{
    m_volumeIntervalMs = std::max(intervalMs, 0);
    if (m_volumeIntervalMs > 0) {
        m_volumeIntervalMs = std::max(m_volumeIntervalMs, 100);
        m_volumeTimer.start(m_volumeIntervalMs);
    } else {
        m_volumeTimer.stop();
    }
    m_sources->setLevelInterval(m_volumeIntervalMs);
    m_subscribers->setLevelInterval(m_volumeIntervalMs);
    for (WebRtcPeer *peer : {m_publisher->camera().peer.get(),
                             m_subscribers->subscription() ? m_subscribers->subscription()->peer() : nullptr})
        if (peer)
            peer->setLevelInterval(m_volumeIntervalMs);
}

void GstAvEngine::startLocalPreview(QWidget *view)
{
    if (view)
        bindView(view, QString(), false);
    setPublishing(true, isPublishingAudio());
}

void GstAvEngine::stopLocalPreview()
{
    unbindStream(QString(), false);
    setPublishing(false, isPublishingAudio());
}

void GstAvEngine::setLocalViewFillMode(FillMode mode)
{
    m_views->setFillMode(keyFor(QString(), false), mode);
}

void GstAvEngine::startRemoteView(const QString &userId, QWidget *view)
{
    if (view)
        bindView(view, userId, false);
}

void GstAvEngine::setRemoteViewFillMode(const QString &userId, FillMode mode)
{
    m_views->setFillMode(keyFor(userId, false), mode);
}

void GstAvEngine::startRemoteSubStreamView(const QString &userId, QWidget *view)
{
    if (view)
        bindView(view, userId, true);
}

void GstAvEngine::setRemoteSubStreamViewFillMode(const QString &userId, FillMode mode)
{
    m_views->setFillMode(keyFor(userId, true), mode);
}

VideoSurface *GstAvEngine::bindView(QWidget *view, const QString &userId, bool share)
{
    return m_views->bindView(view, userId, share);
}

void GstAvEngine::unbindStream(const QString &userId, bool share)
{
    m_views->unbindStream(userId, share);
}

void GstAvEngine::setLocalFrameHook(std::function<void(const QImage &)> hook)
{
    m_localFrameHook = std::move(hook);
    m_views->updateDemand();
}

void GstAvEngine::setLocalViewMirror(bool mirror)
{
    m_views->setLocalViewMirror(mirror);
}

void GstAvEngine::setLocalViewRotation(int rotation)
{
    m_views->setLocalViewRotation(rotation);
}

// ---- screen share ---------------------------------------------------------------------------------------------------

QList<ScreenCaptureSource> GstAvEngine::getScreenCaptureSources(QSize thumbnailSize, QSize iconSize)
{
    return m_sources->screenCaptureSources(thumbnailSize, iconSize);
}

void GstAvEngine::selectScreenCaptureTarget(const ScreenCaptureSource &source, QRect rect, bool captureMouse, bool)
{
    m_sources->selectShareTarget(source, rect, captureMouse);
}

void GstAvEngine::startScreenCapture(QWidget *view)
{
    if (view)
        bindView(view, m_room.params.userId, true);
    setSharing(true);
}

void GstAvEngine::stopScreenCapture()
{
    setSharing(false);
}

// ---- devices --------------------------------------------------------------------------------------------------------

QList<DeviceInfo> GstAvEngine::getCameraDevicesList()
{
    return m_sources->devicesList(AvDevices::Kind::Camera);
}

QList<DeviceInfo> GstAvEngine::getMicDevicesList()
{
    return m_sources->devicesList(AvDevices::Kind::Microphone);
}

QList<DeviceInfo> GstAvEngine::getSpeakerDevicesList()
{
    return m_sources->devicesList(AvDevices::Kind::Speaker);
}

DeviceInfo GstAvEngine::getCurrentCameraDevice()
{
    return m_sources->currentDevice(AvDevices::Kind::Camera);
}

DeviceInfo GstAvEngine::getCurrentMicDevice()
{
    return m_sources->currentDevice(AvDevices::Kind::Microphone);
}

DeviceInfo GstAvEngine::getCurrentSpeakerDevice()
{
    return m_sources->currentDevice(AvDevices::Kind::Speaker);
}

void GstAvEngine::chooseDevice(int kind, const QString &id, bool inUse)
{
    if (!m_sources->chooseDevice(AvDevices::Kind(kind), id))
        return;
    if (inUse)
        m_publisher->restartCamera(); // publish again from the new device
}

void GstAvEngine::setCurrentCameraDevice(const QString &id)
{
    chooseDevice(int(AvDevices::Kind::Camera), id, m_publisher->camera().video);
}

void GstAvEngine::setCurrentMicDevice(const QString &id)
{
    chooseDevice(int(AvDevices::Kind::Microphone), id, m_publisher->camera().audio);
}

void GstAvEngine::setCurrentSpeakerDevice(const QString &id)
{
    m_sources->chooseDevice(AvDevices::Kind::Speaker, id);
    // Streams that start from now on play there (the sound server's sink name).
    m_subscribers->setSpeakerSink(id.startsWith(QLatin1Char('/')) ? QString() : id);
}

// ---- volumes and statistics -----------------------------------------------------------------------------------------

void GstAvEngine::muteRemoteAudio(const QString &userId, bool mute)
{
    m_subscribers->muteAudioOf(userId, mute);
    if (mute)
        m_volumes.remove(userId);
}

void GstAvEngine::onLevel(const QString &key, double db)
{
    QString userId;
    if (key.startsWith(QLatin1String("lvl-"))) {
        const QStringList numbers = key.mid(4).split(QLatin1Char('-'));
        bool share = false;
        if (!m_subscribers->subscription() || numbers.size() != 2
            || !parseDisplay(
                m_subscribers->subscription()->stream(numbers.at(0).toUInt(), numbers.at(1).toInt()).display, &userId,
                &share)
            || share || m_subscribers->isAudioMuted(userId) || !m_subscribers->users().value(userId).audio)
            return;
    } else if (key == QLatin1String("level-local")) {
        if (m_sources->isMuted())
            db = -700;
    }
    m_volumes.insert(userId, volumeFromDb(db));
}

void GstAvEngine::reportVolumes()
{
    if (!m_delegate || !m_room.entered)
        return;
    QList<VolumeInfo> volumes;
    int total = 0;
    for (auto it = m_volumes.cbegin(); it != m_volumes.cend(); ++it) {
        volumes.append({it.key(), it.value()});
        total = std::max(total, it.value());
    }
    m_delegate->onUserVoiceVolume(volumes, total);
}

void GstAvEngine::pollStatistics()
{
    if (!m_room.entered)
        return;
    const RoomPublisher::Publisher &camera = m_publisher->camera();
    WebRtcPeer *subscriber = m_subscribers->subscription() ? m_subscribers->subscription()->peer() : nullptr;
    m_statistics->report(m_delegate, camera.published, subscriber != nullptr, m_subscribers->users(),
                         !m_connectionLost);
    if (camera.peer)
        camera.peer->requestStats();
    if (subscriber)
        subscriber->requestStats();
}

// ---- background music -----------------------------------------------------------------------------------------------

void GstAvEngine::playBGM(const QString &path, std::function<void(int)> onBegin,
                          std::function<void(qint64, qint64)> onProgress, std::function<void(int)> onComplete)
{
    m_music->play(m_publisher->camera().peer.get(), path, std::move(onBegin), std::move(onProgress),
                  std::move(onComplete));
}

void GstAvEngine::stopBGM()
{
    m_music->stop(m_publisher->camera().peer.get());
}

void GstAvEngine::setBGMVolume(int volume)
{
    m_music->setVolume(volume);
}
} // namespace av
