// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/LegacyWallSession.h"

#include "console/wall/RenderViewManager.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcWall)

namespace {

const QString kMaster = QStringLiteral("LiveMaster");
const QString kGuestOnStage = QStringLiteral("LiveGuest");
const QString kGuest = QStringLiteral("Guest");
constexpr int kEnterAgainMs = 6000;
constexpr int kLiveStatusMs = 500;
constexpr int kFilterStartLevel = 5;
constexpr int kMixVolume = 121;

QString firstHostId(const LiveContext &live)
{
    const auto &detail = live.liveInfo();
    return detail && !detail->zhubo.isEmpty() ? detail->zhubo.first()._id : QString();
}

} // namespace

LegacyWallSession::LegacyWallSession(av::LegacyAvStack &stack, VLMLiveDisplayViewControllerDelegate *delegate,
                                     WallSessionView &view, LiveContext &live, UserSession &session, QObject *parent)
    : WallSession(view, live, session, parent), m_legacy(stack), m_delegate(delegate), m_enterTimer(new QTimer(this)),
      m_liveStatusTimer(new QTimer(this))
{
    m_enterTimer->setSingleShot(true);
    m_enterTimer->setInterval(kEnterAgainMs);
    connect(m_enterTimer, &QTimer::timeout, this, &LegacyWallSession::enterRoom);
    m_liveStatusTimer->setSingleShot(true);
    m_liveStatusTimer->setInterval(kLiveStatusMs);
    connect(m_liveStatusTimer, &QTimer::timeout, this,
            [this] { m_room->socketSendPushLiveStatus(m_legacy.isMicOn(), m_legacy.isCameraOn()); });
}

LegacyWallSession::~LegacyWallSession()
{
    detach();
    // The stack must not keep calling into a session that is gone.
    if (m_started && m_legacy.currentRoomNum() > 0)
        m_legacy.quitRoom({}, {});
}

void LegacyWallSession::start()
{
    m_started = true;
    m_legacy.setAudioDataEventDelegate(this);
    m_legacy.setLocalVideoDelegate(this);
    enterRoom();
}

bool LegacyWallSession::hasPendingCalls() const
{
    return m_enterTimer->isActive() || m_liveStatusTimer->isActive();
}

// ---- entering -------------------------------------------------------------------------------------------------------

void LegacyWallSession::enterRoom()
{
    if (!m_started)
        return;
    const QString host = firstHostId(m_live);
    if (!host.isEmpty() && MemberId::same(host, ownUserId()))
        createRoom();
    else
        joinRoom();
}

void LegacyWallSession::failed(const QString &text, const QString &module, int code, const QString &message)
{
    if (!text.isEmpty())
        PZSingleton::showAlertWithContent(text.arg(module).arg(code).arg(message));
    PZSingleton::showAlertWithContent(message, m_view.sheetWindow());
}

// The live's room as the older stack numbers it; an alert and nothing when it is not a positive number.
std::optional<int> LegacyWallSession::legacyRoomNumber()
{
    const auto &detail = m_live.liveInfo();
    const std::optional<quint32> room = roomNumber(detail ? detail->video.room_id : QString());
    if (!room || *room > quint32(std::numeric_limits<int>::max())) {
        PZSingleton::showAlertWithContent(QStringLiteral("房间号无效"), m_view.sheetWindow());
        return std::nullopt;
    }
    return int(*room);
}

void LegacyWallSession::createRoom()
{
    const std::optional<int> room = legacyRoomNumber();
    if (!room)
        return;
    av::LegacyLiveOptions options;
    options.controlRole = kMaster;
    options.autoCamera = true;
    options.cameraPos = 0;
    options.autoMic = true;
    options.highQualityAudio = true;
    options.roomDisconnectListener = this;
    options.memberStatusListener = this;
    options.firstFrameListener = this;
    QPointer<LegacyWallSession> self(this);
    m_legacy.createRoom(
        *room, options,
        [self] {
            if (!self)
                return;
            self->m_isJoinRoomSuccess = true;
            self->m_legacy.registerAudioDataCallback(av::AudioDataMix);
            self->m_legacy.registerAudioDataCallback(av::AudioDataPlay);
        },
        [self](const QString &module, int code, const QString &message) {
            if (self)
                self->failed(QString(), module, code, message);
        });
}

void LegacyWallSession::joinRoom()
{
    const std::optional<int> room = legacyRoomNumber();
    if (!room)
        return;
    QPointer<LegacyWallSession> self(this);
    const int current = m_legacy.currentRoomNum();
    if (current > 0) {
        // Still in a room (a quit that failed): the same room counts as joined, another one is left first.
        if (current == *room) {
            m_isJoinRoomSuccess = true;
            return;
        }
        m_legacy.quitRoom(
            [self] {
                if (self)
                    self->joinRoom();
            },
            [](const QString &, int code, const QString &) { qCWarning(lcWall) << "quit before join failed" << code; });
        return;
    }
    av::LegacyLiveOptions options;
    options.controlRole = kGuest;
    options.memberStatusListener = this;
    m_legacy.joinRoom(
        *room, options,
        [self] {
            if (self)
                self->m_isJoinRoomSuccess = true;
        },
        [self](const QString &module, int code, const QString &message) {
            if (!self)
                return;
            if (code == av::LegacyErrHostAbsent)
                PZSingleton::showAlertWithContent(QStringLiteral("讲师还没来，稍等一会吧"), self->m_view.sheetWindow());
            else
                self->failed(QString(), module, code, message);
        });
}

void LegacyWallSession::userJoinSocketRoom(const QString &uasid)
{
    const QString host = firstHostId(m_live);
    if (host.isEmpty() || !MemberId::same(uasid, host))
        return;
    if (!m_isJoinRoomSuccess)
        m_enterTimer->start();
    showStream(host, int(av::LegacySrcType::Camera));
}

void LegacyWallSession::showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted)
{
    const QString userId = tileUserId(uasid);
    const QString code = RenderViewManager::codeUser(userId, int(av::LegacySrcType::Camera));
    ensureTile(code, userId);
    m_view.setTileCameraCover(code, cameraClosed);
    m_view.setTileMute(code, muted);
    m_view.layoutTiles();
}

// ---- tiles ----------------------------------------------------------------------------------------------------------

void LegacyWallSession::ensureTile(const QString &code, const QString &userId)
{
    if (tile(code))
        return;
    WallTile made;
    made.key = code;
    made.codeID = code;
    made.userId = userId;
    made.isSubStream = !code.endsWith(QLatin1String("_camera"));
    made.member = m_room->getOnlineUserModelWithID(userId);
    made.isMain = tiles().empty();
    appendTile(std::move(made));
}

void LegacyWallSession::showStream(const QString &userId, int kind)
{
    QWidget *view =
        RenderViewManager::shareInstance().addVideoRenderView(m_legacy, m_view.renderViewParent(), userId, kind);
    const QString held = tileUserId(userId);
    const QString code = RenderViewManager::codeUser(held, kind);
    ensureTile(code, held);
    m_view.setTileRenderView(code, view);
    m_view.setTileCameraCover(code, false);
    m_view.layoutTiles();
}

bool LegacyWallSession::onEndpointsUpdateInfo(av::LegacyEvent event, const QList<av::LegacyEndpoint> &endpoints)
{
    if (endpoints.isEmpty())
        return false;
    switch (event) {
    case av::LegacyEvent::CameraOn:
        upVideoFromIDs(endpoints, int(av::LegacySrcType::Camera));
        break;
    case av::LegacyEvent::CameraOff:
        dowmVideoFromIDs(endpoints, int(av::LegacySrcType::Camera));
        break;
    case av::LegacyEvent::AudioOn:
        upAudioFromIDs(endpoints);
        break;
    case av::LegacyEvent::AudioOff:
        downAudioFromIDs(endpoints);
        break;
    case av::LegacyEvent::ScreenOn:
        upVideoFromIDs(endpoints, int(av::LegacySrcType::Screen));
        break;
    case av::LegacyEvent::ScreenOff:
        dowmVideoFromIDs(endpoints, int(av::LegacySrcType::Screen));
        break;
    case av::LegacyEvent::MediaOn:
        upVideoFromIDs(endpoints, int(av::LegacySrcType::Media));
        break;
    case av::LegacyEvent::MediaOff:
        dowmVideoFromIDs(endpoints, int(av::LegacySrcType::Media));
        break;
    }
    return true;
}

void LegacyWallSession::upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
{
    qCDebug(lcWall) << "发现摄像头事件";
    for (const av::LegacyEndpoint &endpoint : endpoints) {
        qCDebug(lcWall).noquote() << "identifier:" + endpoint.identifier;
        showStream(endpoint.identifier, kind);
    }
}

void LegacyWallSession::dowmVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
{
    for (const av::LegacyEndpoint &endpoint : endpoints) {
        const QString code = RenderViewManager::codeUser(tileUserId(endpoint.identifier), kind);
        if (!tile(code))
            continue;
        if (m_view.tileRenderViewShown(code)) {
            m_view.setTileCameraCover(code, true);
            m_legacy.frameDispatcher().removeRenderView(endpoint.identifier, av::LegacySrcType(kind));
            m_view.dropTileRenderView(code);
        }
        if (kind == int(av::LegacySrcType::Camera))
            continue;
        takeTile(code);
        m_view.layoutTiles();
    }
}

void LegacyWallSession::upAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints)
{
    qCDebug(lcWall) << "发现有麦克风";
    for (const av::LegacyEndpoint &endpoint : endpoints)
        if (const QString code = RenderViewManager::codeUser(tileUserId(endpoint.identifier), 1); tile(code))
            m_view.setTileMute(code, false);
}

void LegacyWallSession::downAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints)
{
    for (const av::LegacyEndpoint &endpoint : endpoints)
        if (const QString code = RenderViewManager::codeUser(tileUserId(endpoint.identifier), 1); tile(code))
            m_view.setTileMute(code, true);
}

// ---- the stage ------------------------------------------------------------------------------------------------------

void LegacyWallSession::upCameraVideo()
{
    QPointer<LegacyWallSession> self(this);
    // A failed step takes the member back off stage in the room, so nobody shows a stage that is not there.
    const auto failedStep = [self](const QString &text) {
        return [self, text](const QString &module, int code, const QString &message) {
            if (!self)
                return;
            self->failed(text, module, code, message);
            self->m_room->socketSendUserStopInteractSuccess();
        };
    };
    m_legacy.changeRole(
        kGuestOnStage,
        [self, failedStep] {
            if (!self)
                return;
            self->m_legacy.enableCamera(
                0, true,
                [self, failedStep] {
                    if (!self)
                        return;
                    self->m_legacy.enableMic(
                        true,
                        [self] {
                            if (self)
                                self->m_liveStatusTimer->start();
                        },
                        failedStep(QStringLiteral("上麦:打开麦克风失败,M=%1,code=%2,Msg=%3")));
                },
                failedStep(QStringLiteral("上麦:打开摄像头失败,M=%1,code=%2,Msg=%3")));
        },
        failedStep(QStringLiteral("上麦:切换角色失败,M=%1,code=%2,Msg=%3")));
}

void LegacyWallSession::dowmCameraVideo(const std::function<void(bool)> &done)
{
    QPointer<LegacyWallSession> self(this);
    const auto failedStep = [self, done](const QString &text) {
        return [self, done, text](const QString &module, int code, const QString &message) {
            if (self)
                self->failed(text, module, code, message);
            if (done)
                done(false);
        };
    };
    const auto chain = [self, done, failedStep] {
        if (!self)
            return;
        self->m_legacy.changeRole(
            kGuest,
            [self, done, failedStep] {
                if (!self)
                    return;
                self->m_legacy.enableCamera(
                    self->m_legacy.currentCameraPos(), false,
                    [self, done, failedStep] {
                        if (!self)
                            return;
                        self->m_legacy.enableMic(
                            false,
                            [self, done] {
                                qCDebug(lcWall) << "dowmCameraVideoSuccess";
                                // Without the session the console has left the room: nothing to tell it.
                                if (self) {
                                    self->m_room->socketSendUserStopInteractSuccess();
                                    emit self->stageLeft();
                                }
                                if (done)
                                    done(true);
                            },
                            failedStep(QStringLiteral("下麦:关闭麦克风失败,M=%1,code=%2,Msg=%3")));
                    },
                    failedStep(QStringLiteral("下麦:关闭摄像头失败,M=%1,code=%2,Msg=%3")));
            },
            failedStep(QStringLiteral("下麦:切换角色失败,M=%1,code=%2,Msg=%3")));
    };
    if (!m_room->isShareScreen()) {
        chain();
        return;
    }
    m_legacy.enableScreenShare(
        false,
        [self, chain] {
            if (!self)
                return;
            self->m_room->socketSendSharedScreenCancel();
            emit self->screenShareShown(false);
            chain();
        },
        [self, done](const QString &module, int code, const QString &message) {
            if (self)
                self->failed(QStringLiteral("停止屏幕共享失败,M=%1,code=%2,Msg=%3"), module, code, message);
            if (done)
                done(false);
        });
}

// ---- microphone, camera, filter -------------------------------------------------------------------------------------

// The host's microphone command: once the stack has switched, the bar shows it and the room hears it.
void LegacyWallSession::setMic(bool on)
{
    QPointer<LegacyWallSession> self(this);
    m_legacy.enableMic(on,
                       [self, on] {
                           if (!self)
                               return;
                           if (self->m_delegate)
                               on ? self->m_delegate->openMicrophone() : self->m_delegate->closeMicrophone();
                           self->m_room->socketSendPushLiveStatus(on, self->m_legacy.isCameraOn());
                       },
                       {});
}

void LegacyWallSession::disabledMic()
{
    setMic(false);
}

void LegacyWallSession::enabledMic()
{
    setMic(true);
}

// The host's camera command: once the stack has switched, the bar shows it and the room hears it.
void LegacyWallSession::setCamera(bool on)
{
    QPointer<LegacyWallSession> self(this);
    m_legacy.enableCamera(m_legacy.currentCameraPos(), on,
                          [self, on] {
                              if (!self)
                                  return;
                              if (self->m_delegate)
                                  on ? self->m_delegate->openCamera() : self->m_delegate->closeCamera();
                              self->m_room->socketSendPushLiveStatus(self->m_legacy.isMicOn(), on);
                          },
                          {});
}

void LegacyWallSession::disabledCamera()
{
    setCamera(false);
}

void LegacyWallSession::enabeldCamera()
{
    setCamera(true);
}

void LegacyWallSession::setVideoBeautyChange(int level)
{
    m_legacy.filterKit().setBeautyLevel(level);
}

void LegacyWallSession::setVideoWhiteChange(int level)
{
    m_legacy.filterKit().setWhitenessLevel(level);
}

void LegacyWallSession::onFirstFrame(int, int, const QString &, av::LegacySrcType)
{
    setVideoBeautyChange(kFilterStartLevel);
    setVideoWhiteChange(kFilterStartLevel);
}

void LegacyWallSession::onLocalVideo(uchar *data, int size, int width, int height, int colorFormat)
{
    const int type = colorFormat == 0 ? 2 : 1;
    m_legacy.filterKit().processData(data, type, type, size, width, height);
}

int LegacyWallSession::onAudioData(const QByteArray &, int type)
{
    if (type != av::AudioDataMix || m_volumePending.exchange(true))
        return 0;
    // The session stops being the delegate (waiting for this call) before it goes, so `this` is alive here; the
    // queued call is dropped if the session goes before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_volumePending = false;
            m_legacy.setAudioDataDbVolume(av::AudioDataMix, kMixVolume);
        },
        Qt::QueuedConnection);
    return 0;
}

// ---- leaving --------------------------------------------------------------------------------------------------------

void LegacyWallSession::detach()
{
    if (!m_started)
        return;
    // Unhook first: after these calls no audio callback runs or will run into this session.
    m_legacy.unregisterAllAudioDataCallbacks();
    m_legacy.setAudioDataEventDelegate(nullptr);
    m_legacy.setLocalVideoDelegate(nullptr);
    m_enterTimer->stop();
    m_liveStatusTimer->stop();
}

void LegacyWallSession::quitRoom(const std::function<void(bool)> &done)
{
    detach();
    QPointer<LegacyWallSession> self(this);
    m_legacy.quitRoom(
        [self, done] {
            if (self)
                self->m_isJoinRoomSuccess = false;
            if (done)
                done(true);
        },
        [done](const QString &, int, const QString &) {
            if (done)
                done(false);
        });
}

void LegacyWallSession::exitLive()
{
    quitRoom({});
}

void LegacyWallSession::exitLiveWith(const std::function<void(bool)> &completion)
{
    quitRoom(completion);
}
