// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The video wall on the older interactive-live stack: the host creates the room and guests join it (entered again
// 6 s after the host arrives when the host was absent), stream events become tiles keyed by stream code, the stage
// is a chain of role, camera and microphone steps, and the audio-data hook only posts to the main thread.
#include "console/wall/VLMLiveDisplayViewController.h"

#include "console/wall/RenderViewManager.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include <QLoggingCategory>

#include <limits>

// Drives the older stack through requests that answer by callback, each guarding against a wall
// that has gone meanwhile. enterRoom creates or joins the room, and m_isJoinRoomSuccess then tells
// whether the host's arrival must schedule another entry. Stream events pass through
// onEndpointsUpdateInfo to handlers that find their tile by a code made of user id and kind.
// initLive has to run before the rest, as it makes the timers other methods start; quitLegacyRoom
// unhooks the wall before it asks the stack to leave.
Q_DECLARE_LOGGING_CATEGORY(lcWall)

namespace {

// Role names given to the stack: the host creates the room with the first, a guest joins with the
// last and holds the middle one while on stage.
const QString kMaster = QStringLiteral("LiveMaster");
const QString kGuestOnStage = QStringLiteral("LiveGuest");
const QString kGuest = QStringLiteral("Guest");
constexpr int kEnterAgainMs = 6000;
constexpr int kLiveStatusMs = 500;
constexpr int kFilterStartLevel = 5;
constexpr int kMixVolume = 121;

// Empty when no live is loaded or it lists no host; callers read that as "no host known".
QString firstHostId()
{
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    return detail && !detail->zhubo.isEmpty() ? detail->zhubo.first()._id : QString();
}

QString ownId()
{
    const auto &user = PZSingleton::getInstance()->usermodel();
    return user ? user->user_id : QString();
}

} // namespace

// Entry points reached from timers, socket messages and stream events test this first, since they
// can fire when the older stack was not started or is gone.
bool VLMLiveDisplayViewController::legacyPath() const
{
    return m_legacyStarted && m_legacy;
}

// Needs m_legacy to be set, as it hooks the wall into the stack at once. Both timers are
// single-shot and belong to the wall, so they end with it.
void VLMLiveDisplayViewController::initLive()
{
    m_legacy->setAudioDataEventDelegate(this);
    m_legacy->setLocalVideoDelegate(this);
    m_enterTimer = new QTimer(this);
    m_enterTimer->setSingleShot(true);
    m_enterTimer->setInterval(kEnterAgainMs);
    connect(m_enterTimer, &QTimer::timeout, this, &VLMLiveDisplayViewController::enterRoom);
    m_liveStatusTimer = new QTimer(this);
    m_liveStatusTimer->setSingleShot(true);
    m_liveStatusTimer->setInterval(kLiveStatusMs);
    connect(m_liveStatusTimer, &QTimer::timeout, this, [this] {
        // The states are read when the timer fires, not when it is started, so the room hears what
        // holds at that moment.
        m_room->socketSendPushLiveStatus(m_legacy && m_legacy->isMicOn(), m_legacy && m_legacy->isCameraOn());
    });
}

// Timers that have not been made yet count as not pending, so this can be asked before initLive.
bool VLMLiveDisplayViewController::hasPendingLegacyCalls() const
{
    return (m_enterTimer && m_enterTimer->isActive()) || (m_liveStatusTimer && m_liveStatusTimer->isActive());
}

// ---- entering -------------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::enterRoom()
{
    if (!legacyPath())
        return;
    const QString host = firstHostId();
    // Without a known host the wall takes the guest's way, so an empty id never leads to creating
    // a room.
    if (!host.isEmpty() && MemberId::same(host, ownId()))
        createRoom();
    else
        joinLegacyRoom();
}

// A non-empty text gives two alerts: the text filled with module, code and message, then the bare
// message. Module "av", code 8 and message "busy" end the first one in "M=av,code=8,Msg=busy". An
// empty text leaves only the second.
void VLMLiveDisplayViewController::legacyFailed(const QString &text, const QString &module, int code,
                                                const QString &message)
{
    if (!text.isEmpty())
        PZSingleton::showAlertWithContent(text.arg(module).arg(code).arg(message));
    PZSingleton::showAlertWithContent(message, window());
}

// The live's room as the older stack numbers it; an alert and nothing when it is not a positive number.
std::optional<int> VLMLiveDisplayViewController::legacyRoomNumber()
{
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    const std::optional<quint32> room = roomNumber(detail ? detail->video.room_id : QString());
    // The stack takes an int while the parsed number is unsigned: 2147483647 passes, and
    // 2147483648 is refused because the cast below could not keep it positive.
    if (!room || *room > quint32(std::numeric_limits<int>::max())) {
        PZSingleton::showAlertWithContent(QStringLiteral("房间号无效"), window());
        return std::nullopt;
    }
    return int(*room);
}

void VLMLiveDisplayViewController::createRoom()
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
    // The host's options name the wall for disconnects and first frames too, whereas a guest's
    // options set the member status listener alone.
    options.roomDisconnectListener = this;
    options.memberStatusListener = this;
    options.firstFrameListener = this;
    // The answer may come after the wall is deleted; a QPointer then reads as null, where a
    // captured `this` would dangle.
    QPointer<VLMLiveDisplayViewController> self(this);
    m_legacy->createRoom(
        *room, options,
        [self] {
            if (!self || !self->m_legacy)
                return;
            self->m_isJoinRoomSuccess = true;
            // Audio callbacks are registered once the room exists. onAudioData acts on the mix
            // type and ignores the other.
            self->m_legacy->registerAudioDataCallback(av::AudioDataMix);
            self->m_legacy->registerAudioDataCallback(av::AudioDataPlay);
        },
        [self](const QString &module, int code, const QString &message) {
            if (self)
                self->legacyFailed(QString(), module, code, message);
        });
}

void VLMLiveDisplayViewController::joinLegacyRoom()
{
    const std::optional<int> room = legacyRoomNumber();
    if (!room)
        return;
    QPointer<VLMLiveDisplayViewController> self(this);
    // The stack's own room number is asked, not m_isJoinRoomSuccess, because it also shows a room
    // that an earlier quit did not leave.
    const int current = m_legacy->currentRoomNum();
    if (current > 0) {
        // Still in a room (a quit that failed): the same room counts as joined, another one is left first.
        if (current == *room) {
            m_isJoinRoomSuccess = true;
            return;
        }
        // Joining starts over from the quit's success callback, so the room number is read afresh
        // and the check above runs again. If the quit fails, it is logged and no join is tried.
        m_legacy->quitRoom(
            [self] {
                if (self)
                    self->joinLegacyRoom();
            },
            [](const QString &, int code, const QString &) { qCWarning(lcWall) << "quit before join failed" << code; });
        return;
    }
    av::LegacyLiveOptions options;
    options.controlRole = kGuest;
    options.memberStatusListener = this;
    m_legacy->joinRoom(
        *room, options,
        [self] {
            if (self)
                self->m_isJoinRoomSuccess = true;
        },
        [self](const QString &module, int code, const QString &message) {
            if (!self)
                return;
            // An absent host is an expected case with its own message. The next attempt is not
            // made here: it comes from userJoinSocketRoom once the host turns up.
            if (code == av::LegacyErrHostAbsent)
                PZSingleton::showAlertWithContent(QStringLiteral("讲师还没来，稍等一会吧"), self->window());
            else
                self->legacyFailed(QString(), module, code, message);
        });
}

// Reacts to the first host only; other members arriving in the socket room change nothing here.
void VLMLiveDisplayViewController::userJoinSocketRoom(const QString &uasid)
{
    if (!legacyPath())
        return;
    const QString host = firstHostId();
    if (host.isEmpty() || !MemberId::same(uasid, host))
        return;
    // start() on a running timer begins the 6 seconds again, so several arrivals of the host lead
    // to one entry, counted from the last.
    if (!m_isJoinRoomSuccess)
        m_enterTimer->start();
    // The same code a camera event would build, for instance "42_camera" for host "42", so that
    // event later finds this tile instead of adding a second one.
    const QString code = RenderViewManager::codeUser(host, int(av::LegacySrcType::Camera));
    QWidget *view = RenderViewManager::shareInstance().addVideoRenderView(*m_legacy, this, host,
                                                                          int(av::LegacySrcType::Camera));
    VLMVideoView *tile = legacyTile(code, host);
    tile->setVideoRenderView(view);
    tile->setIsShowCamera_close(false);
    updateLayoutVideoFrame();
}

// Makes the member's camera tile if there is none yet and sets its marks, without asking the stack
// for a render view; upVideoFromIDs supplies one when the camera stream starts.
void VLMLiveDisplayViewController::showStageTileWithUserID(const QString &uasid, bool cameraClosed, bool muted)
{
    if (!legacyPath())
        return;
    VLMVideoView *tile = legacyTile(RenderViewManager::codeUser(uasid, int(av::LegacySrcType::Camera)), uasid);
    tile->setIsShowCamera_close(cameraClosed);
    tile->setIsShowMute(muted);
    updateLayoutVideoFrame();
}

// ---- tiles ----------------------------------------------------------------------------------------------------------

QList<VLMVideoView *> VLMLiveDisplayViewController::videoArray() const
{
    // Keeps the order in which the tiles were added and leaves out those without a code.
    QList<VLMVideoView *> tiles;
    for (const auto &entry : m_allVideoViews)
        if (!entry.second->codeID().isEmpty())
            tiles.append(entry.second);
    return tiles;
}

// Finds the tile for a code or makes it, so callers may repeat a call for the same stream and
// still get one tile.
VLMVideoView *VLMLiveDisplayViewController::legacyTile(const QString &code, const QString &userId)
{
    if (VLMVideoView *tile = videoView(code))
        return tile;
    // The first argument is false for "7_camera" and true for "7_screen" or "7_media".
    auto *tile = new VLMVideoView(!code.endsWith(QLatin1String("_camera")), nullptr, this);
    tile->setCodeID(code);
    tile->setUserID(userId);
    tile->setDelegate(this);
    tile->setRoom(m_room);
    tile->setOnlineUserModel(m_room->getOnlineUserModelWithID(userId));
    // Must be asked before the tile is added below: only then is the list still empty for the
    // first tile, which becomes the main view.
    tile->setIsMainView(m_allVideoViews.empty());
    m_allVideoViews.emplace_back(code, tile);
    tile->show();
    return tile;
}

// Sends each event to the handler for its stream kind; audio events carry no kind because they
// only change a mark on an existing tile. An empty endpoint list returns false and changes
// nothing.
bool VLMLiveDisplayViewController::onEndpointsUpdateInfo(av::LegacyEvent event,
                                                         const QList<av::LegacyEndpoint> &endpoints)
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

void VLMLiveDisplayViewController::upVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
{
    if (!legacyPath())
        return;
    qCDebug(lcWall) << "发现摄像头事件";
    for (const av::LegacyEndpoint &endpoint : endpoints) {
        qCDebug(lcWall).noquote() << "identifier:" + endpoint.identifier;
        // The view is requested before the tile is looked up, and the tile then takes it over. A
        // member who already has a tile under this code keeps it and gets the new view.
        QWidget *view =
            RenderViewManager::shareInstance().addVideoRenderView(*m_legacy, this, endpoint.identifier, kind);
        VLMVideoView *tile = legacyTile(RenderViewManager::codeUser(endpoint.identifier, kind), endpoint.identifier);
        tile->setVideoRenderView(view);
        tile->setIsShowCamera_close(false);
        updateLayoutVideoFrame();
    }
}

// Works without the path check, so tiles can still be cleared when the stack is gone; just the
// dispatcher call depends on m_legacy. Endpoints without a tile are skipped.
void VLMLiveDisplayViewController::dowmVideoFromIDs(const QList<av::LegacyEndpoint> &endpoints, int kind)
{
    for (const av::LegacyEndpoint &endpoint : endpoints) {
        const QString code = RenderViewManager::codeUser(endpoint.identifier, kind);
        VLMVideoView *tile = videoView(code);
        if (!tile)
            continue;
        // A view that has no parent is left alone, since the steps below detach it before they
        // schedule its deletion.
        if (QWidget *view = tile->videoRenderView(); view && view->parentWidget()) {
            tile->setIsShowCamera_close(true);
            // The dispatcher has to let go of the view before it is deleted, or it would be left
            // holding a widget that no longer exists.
            if (m_legacy)
                m_legacy->frameDispatcher().removeRenderView(endpoint.identifier, av::LegacySrcType(kind));
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
        // A camera tile stays with its camera shown as closed, because the member may still be on
        // stage. A screen or media tile has no purpose without its stream and is removed below.
        if (kind == int(av::LegacySrcType::Camera))
            continue;
        tile->setOnlineUserModel(std::nullopt);
        tile->setVideoRenderView(nullptr);
        // The tile is taken out before the layout runs, so the remaining tiles are arranged
        // without it.
        takeTile(code);
        updateLayoutVideoFrame();
    }
}

// Sound has no tile of its own: the mark goes on the tile found under kind 1, and a member without
// such a tile is skipped.
void VLMLiveDisplayViewController::upAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints)
{
    qCDebug(lcWall) << "发现有麦克风";
    for (const av::LegacyEndpoint &endpoint : endpoints)
        if (VLMVideoView *tile = videoView(RenderViewManager::codeUser(endpoint.identifier, 1)))
            tile->setIsShowMute(false);
}

void VLMLiveDisplayViewController::downAudioFromIDs(const QList<av::LegacyEndpoint> &endpoints)
{
    for (const av::LegacyEndpoint &endpoint : endpoints)
        if (VLMVideoView *tile = videoView(RenderViewManager::codeUser(endpoint.identifier, 1)))
            tile->setIsShowMute(true);
}

// ---- the stage ------------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::upLegacyCamera()
{
    QPointer<VLMLiveDisplayViewController> self(this);
    // A failed step takes the member back off stage in the room, so nobody shows a stage that is not there.
    const auto failed = [self](const QString &text) {
        // Returns a handler with the step's own text bound in, so the three steps share one way of
        // failing and differ only in the alert.
        return [self, text](const QString &module, int code, const QString &message) {
            if (!self)
                return;
            self->legacyFailed(text, module, code, message);
            self->m_room->socketSendUserStopInteractSuccess();
        };
    };
    // Each step is started by the success of the one before: role, then camera, then microphone. A
    // failure therefore ends the chain, and the later devices are never switched on.
    m_legacy->changeRole(
        kGuestOnStage,
        [self, failed] {
            if (!self || !self->m_legacy)
                return;
            self->m_legacy->enableCamera(
                0, true,
                [self, failed] {
                    if (!self || !self->m_legacy)
                        return;
                    self->m_legacy->enableMic(
                        true,
                        [self] {
                            // The room is told half a second later through the timer, which reads
                            // the microphone and camera states itself.
                            if (self)
                                self->m_liveStatusTimer->start();
                        },
                        failed(QStringLiteral("上麦:打开麦克风失败,M=%1,code=%2,Msg=%3")));
                },
                failed(QStringLiteral("上麦:打开摄像头失败,M=%1,code=%2,Msg=%3")));
        },
        failed(QStringLiteral("上麦:切换角色失败,M=%1,code=%2,Msg=%3")));
}

// Takes the member off stage: screen sharing first if it is on, then role, camera and microphone.
// `done` gets true after the last step and false as soon as one fails.
void VLMLiveDisplayViewController::downLegacyCamera(const std::function<void(bool)> &done)
{
    QPointer<VLMLiveDisplayViewController> self(this);
    const auto failed = [self, done](const QString &text) {
        return [self, done, text](const QString &module, int code, const QString &message) {
            if (self)
                self->legacyFailed(text, module, code, message);
            // Outside the check on the wall, so the caller still hears of the failure when the
            // wall has been deleted.
            if (done)
                done(false);
        };
    };
    // Kept as a value because it runs either at once or later, from the callback that ends screen
    // sharing. It captures by copy, since this function has returned by then.
    const auto chain = [self, done, failed] {
        if (!self || !self->m_legacy)
            return;
        av::LegacyAvStack *stack = self->m_legacy;
        stack->changeRole(
            kGuest,
            [self, done, failed] {
                if (!self || !self->m_legacy)
                    return;
                self->m_legacy->enableCamera(
                    self->m_legacy->currentCameraPos(), false,
                    [self, done, failed] {
                        if (!self || !self->m_legacy)
                            return;
                        self->m_legacy->enableMic(
                            false,
                            [self, done] {
                                qCDebug(lcWall) << "dowmCameraVideoSuccess";
                                // Without the wall the console has left the room: nothing to tell it.
                                if (self) {
                                    // The room and the listeners of stageLeft hear of it before
                                    // `done` runs, so a caller continuing from there finds the
                                    // news already sent.
                                    self->m_room->socketSendUserStopInteractSuccess();
                                    emit self->stageLeft();
                                }
                                if (done)
                                    done(true);
                            },
                            failed(QStringLiteral("下麦:关闭麦克风失败,M=%1,code=%2,Msg=%3")));
                    },
                    failed(QStringLiteral("下麦:关闭摄像头失败,M=%1,code=%2,Msg=%3")));
            },
            failed(QStringLiteral("下麦:切换角色失败,M=%1,code=%2,Msg=%3")));
    };
    if (!m_room->isShareScreen()) {
        chain();
        return;
    }
    // The chain waits for sharing to end. If that fails, it never starts, and role, camera and
    // microphone stay as they were.
    m_legacy->enableScreenShare(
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
                self->legacyFailed(QStringLiteral("停止屏幕共享失败,M=%1,code=%2,Msg=%3"), module, code, message);
            if (done)
                done(false);
        });
}

// ---- microphone, camera, filter ---------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::disabledMicLegacy()
{
    QPointer<VLMLiveDisplayViewController> self(this);
    m_legacy->enableMic(
        false,
        [self] {
            if (!self)
                return;
            // The bar and the room are told only after the stack has switched, so neither shows a
            // state that was not reached. The microphone state is passed as the known result,
            // while the camera's is read from the stack.
            if (self->m_delegate)
                self->m_delegate->closeMicrophone();
            self->m_room->socketSendPushLiveStatus(false, self->m_legacy && self->m_legacy->isCameraOn());
        },
        {});
}

void VLMLiveDisplayViewController::enabledMicLegacy()
{
    QPointer<VLMLiveDisplayViewController> self(this);
    m_legacy->enableMic(true,
                        [self] {
                            if (!self)
                                return;
                            if (self->m_delegate)
                                self->m_delegate->openMicrophone();
                            // The first argument is the microphone and the second the camera, in
                            // the same order as in the other status messages.
                            self->m_room->socketSendPushLiveStatus(true,
                                                                   self->m_legacy && self->m_legacy->isCameraOn());
                        },
                        {});
}

void VLMLiveDisplayViewController::disabledCameraLegacy()
{
    hostSetCameraLegacy(false);
}

void VLMLiveDisplayViewController::enabeldCameraLegacy()
{
    hostSetCameraLegacy(true);
}

// The host's camera command on the older stack: once the stack has switched, the bar shows it and the room hears it.
void VLMLiveDisplayViewController::hostSetCameraLegacy(bool on)
{
    QPointer<VLMLiveDisplayViewController> self(this);
    // Switches the camera in use instead of a fixed one, so turning it off and on again does not
    // change the camera position.
    m_legacy->enableCamera(m_legacy->currentCameraPos(), on,
                           [self, on] {
                               if (!self)
                                   return;
                               if (self->m_delegate)
                                   on ? self->m_delegate->openCamera() : self->m_delegate->closeCamera();
                               // The new camera state comes from the command itself, and just the
                               // microphone is read from the stack.
                               self->m_room->socketSendPushLiveStatus(self->m_legacy && self->m_legacy->isMicOn(), on);
                           },
                           {});
}

void VLMLiveDisplayViewController::setVideoBeautyChange(int level)
{
    if (m_legacy)
        m_legacy->filterKit().setBeautyLevel(level);
}

void VLMLiveDisplayViewController::setVideoWhiteChange(int level)
{
    if (m_legacy)
        m_legacy->filterKit().setWhitenessLevel(level);
}

void VLMLiveDisplayViewController::onFirstFrame(int, int, const QString &, av::LegacySrcType)
{
    // Whichever stream the frame belongs to, both filters are set to level 5; going through the
    // setters keeps their check for a missing stack.
    setVideoBeautyChange(kFilterStartLevel);
    setVideoWhiteChange(kFilterStartLevel);
}

void VLMLiveDisplayViewController::onLocalVideo(uchar *data, int size, int width, int height, int colorFormat)
{
    if (!m_legacy)
        return;
    // Format 0 becomes type 2 and every other format type 1; the same value is passed for both
    // type arguments.
    const int type = colorFormat == 0 ? 2 : 1;
    m_legacy->filterKit().processData(data, type, type, size, width, height);
}

int VLMLiveDisplayViewController::onAudioData(const QByteArray &, int type)
{
    // exchange returns the old value, so the first mix block finds false and posts, while blocks
    // arriving before the posted call has run find true and return. The type is tested first, so
    // other audio never sets the flag.
    if (type != av::AudioDataMix || m_volumePending.exchange(true))
        return 0;
    // The wall stops being the delegate (waiting for this call) before it goes, so `this` is alive here; the
    // queued call is dropped if the wall goes before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared on the main thread when the call runs, which lets the next mix block post
            // again; at most one call is waiting at a time.
            m_volumePending = false;
            if (m_legacy)
                m_legacy->setAudioDataDbVolume(av::AudioDataMix, kMixVolume);
        },
        Qt::QueuedConnection);
    return 0;
}

// ---- leaving --------------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::detachLegacy()
{
    // Does nothing if the stack was never started. The steps below can be repeated, so calling
    // this again before or after quitting does no harm.
    if (!m_legacy || !m_legacyStarted)
        return;
    // Unhook first: after these calls no audio callback runs or will run into this wall.
    m_legacy->unregisterAllAudioDataCallbacks();
    m_legacy->setAudioDataEventDelegate(nullptr);
    m_legacy->setLocalVideoDelegate(nullptr);
    // A pending entry must not outlive the hooks, or its timeout would call enterRoom and enter
    // the room that is being left.
    if (m_enterTimer)
        m_enterTimer->stop();
    if (m_liveStatusTimer)
        m_liveStatusTimer->stop();
}

void VLMLiveDisplayViewController::quitLegacyRoom(const std::function<void(bool)> &done)
{
    // Comes before the quit request because the answer arrives later, and until then neither a
    // timer nor an audio block should reach the wall.
    detachLegacy();
    QPointer<VLMLiveDisplayViewController> self(this);
    m_legacy->quitRoom(
        [self, done] {
            // The flag is cleared on success alone. After a failed quit the stack may still be in
            // the room, a case joinLegacyRoom settles by asking for the current room number.
            if (self)
                self->m_isJoinRoomSuccess = false;
            if (done)
                done(true);
        },
        [done](const QString &, int, const QString &) {
            // Does not depend on the wall, so a caller waiting to go on is answered even after the
            // wall is deleted.
            if (done)
                done(false);
        });
}
