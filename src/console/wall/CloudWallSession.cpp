// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/CloudWallSession.h"

#include "console/settings/VideoConfig.h"
#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcWall)

namespace {

constexpr int kVolumeIntervalMs = 300;
constexpr int kCloudLogLevel = 4;
constexpr av::FillMode kFit = av::FillMode::Fit;

} // namespace

CloudWallSession::CloudWallSession(av::CloudAvClient *client, WallSessionView &view, LiveContext &live,
                                   UserSession &session, QObject *parent)
    : WallSession(view, live, session, parent), m_client(client)
{ }

CloudWallSession::~CloudWallSession()
{
    if (m_client && m_isClientDelegate)
        m_client->setDelegate(nullptr);
}

void CloudWallSession::start()
{
    if (!m_client)
        return;
    m_client->setLogLevel(kCloudLogLevel);
    m_client->setDelegate(this);
    m_isClientDelegate = true;
    joinRoom();
}

// ---- entering --------------------------------------------------------------------------------------------------

void CloudWallSession::joinRoom()
{
    const auto &detail = m_live.liveInfo();
    const std::optional<quint32> room = roomNumber(detail ? detail->video.room_id : QString());
    bool appOk = false;
    const quint32 appId = AppSettings::value(AppSettings::kCloudAvAppId).toUInt(&appOk);
    if (!room || !appOk || appId == 0) {
        failEntering(av::ErrInvalidParams, room ? QStringLiteral("应用编号无效") : QStringLiteral("房间号无效"));
        return;
    }
    av::EnterRoomParams params;
    params.appId = appId;
    params.userId = ownUserId();
    params.userSig = m_live.avSig();
    params.privateMapKey = m_live.privMapEncrypt();
    params.roomId = *room;
    m_entering = true;
    m_client->enterRoom(params, av::AppScene::VideoCall);
    m_view.showProgress();
}

void CloudWallSession::failEntering(int code, const QString &message)
{
    m_entering = false;
    m_view.dismissProgress();
    PZSingleton::showAlertWithContent(QStringLiteral("进入音视频房间失败（%1）：%2").arg(code).arg(message));
}

void CloudWallSession::onEnterRoom(int result)
{
    if (!m_entering)
        return;
    if (result < 0) {
        failEntering(result, QStringLiteral("无法进入房间"));
        return;
    }
    m_entering = false;
    m_isEnterRoom = true;
    m_view.dismissProgress();
    if (m_live.selfIsHost())
        upCameraVideo();
    const QString own = ownUserId();
    for (const QString &uasid : std::as_const(m_cloudVideoArray)) {
        if (MemberId::same(uasid, own)) {
            qCDebug(lcWall) << "是自己，已经本地加过了，不同再加了";
            continue;
        }
        if (admitted(uasid))
            showRemoteCamera(uasid);
    }
}

void CloudWallSession::onError(int code, const QString &message)
{
    qCWarning(lcWall) << "cloud client error" << code << message;
    if (m_entering) {
        failEntering(code, message);
        return;
    }
    if (code == av::ErrConnectionLost && m_isEnterRoom && !m_mediaConnectionLost) {
        // The pictures stop: every signal icon shows the connection down, and one notice says that the client is
        // trying again (the client reports the loss once, however many attempts it takes).
        setAllTilesNet(av::QualityInfo::kDown);
        setMediaConnectionLost(true);
    }
}

void CloudWallSession::onConnectionRecovery()
{
    if (!m_mediaConnectionLost)
        return;
    qCInfo(lcWall) << "audio/video room connection back";
    setAllTilesNet(0); // unknown until the next quality report
    setMediaConnectionLost(false);
}

void CloudWallSession::setMediaConnectionLost(bool lost)
{
    m_mediaConnectionLost = lost;
    m_view.showMediaConnectionLost(lost);
    emit mediaConnectionLostChanged(lost);
}

void CloudWallSession::setAllTilesNet(long quality)
{
    for (const WallTile &tile : tiles())
        if (!tile.isSubStream)
            m_view.setTileNet(tile.key, quality);
}

// ---- remote users ----------------------------------------------------------------------------------------------

bool CloudWallSession::admitted(const QString &userId)
{
    if (mayShow(userId)) {
        m_refused.remove(userId);
        return true;
    }
    if (!m_refused.contains(userId)) {
        m_refused.insert(userId);
        qCWarning(lcWall) << "a picture of member" << userId << "who is not on stage is not shown";
    }
    return false;
}

void CloudWallSession::showRemoteCamera(const QString &userId)
{
    addCameraTile(userId);
    m_client->setRemoteViewFillMode(userId, kFit);
    m_client->startRemoteView(userId, m_view.tileContent(userId));
}

void CloudWallSession::addMicVideo(const QString &uasid)
{
    if (!m_isEnterRoom) {
        m_cloudVideoArray.append(uasid);
        return;
    }
    if (MemberId::same(uasid, ownUserId()) || !admitted(uasid))
        return;
    showRemoteCamera(uasid);
}

QString CloudWallSession::engineUserId(const QString &uasid) const
{
    // The audio/video room names a member as its signature does; the room may write the same id otherwise.
    for (const QSet<QString> *reported : {&m_remoteVideo, &m_remoteShare, &m_remoteAudio})
        for (const QString &id : *reported)
            if (MemberId::same(id, uasid))
                return id;
    return tileUserId(uasid);
}

void CloudWallSession::showRemoteCameraIfAvailable(const QString &uasid)
{
    const QString userId = engineUserId(uasid);
    if (!m_client || !m_isEnterRoom || MemberId::same(userId, ownUserId()) || !admitted(userId))
        return;
    if (m_remoteVideo.contains(userId) && !tile(userId))
        showRemoteCamera(userId);
    if (m_remoteShare.contains(userId) && !tile(userId + QStringLiteral("SubStream")))
        onUserSubStreamAvailable(userId, true);
}

void CloudWallSession::applyStageRuleTo(const QString &uasid)
{
    // A member kept off the wall is not heard either; the client drops its sound (and its level) until it may be.
    if (!m_client || MemberId::same(uasid, ownUserId()))
        return;
    const QString userId = engineUserId(uasid);
    m_client->muteRemoteAudio(userId, !mayShow(userId));
}

void CloudWallSession::onUserVideoAvailable(const QString &userId, bool available)
{
    qCDebug(lcWall, "->>>>>摄像头userid:%s   available:%d", qUtf8Printable(userId), available);
    if (available)
        m_remoteVideo.insert(userId);
    else
        m_remoteVideo.remove(userId);
    // A camera that goes off leaves the member's tile as it is: the member's live status shows the cover on it.
    if (available)
        addMicVideo(userId);
    else if (!m_isEnterRoom)
        m_cloudVideoArray.removeAll(userId); // a camera gone before entry gets no empty tile
}

void CloudWallSession::onUserSubStreamAvailable(const QString &userId, bool available)
{
    if (available)
        m_remoteShare.insert(userId);
    else
        m_remoteShare.remove(userId);
    if (!available) {
        removeShareTile(userId);
        return;
    }
    if (!MemberId::same(userId, ownUserId()) && !admitted(userId))
        return;
    addShareTile(userId);
    m_client->startRemoteSubStreamView(userId, m_view.tileContent(userId + QStringLiteral("SubStream")));
    m_client->setRemoteSubStreamViewFillMode(userId, kFit);
}

void CloudWallSession::onUserAudioAvailable(const QString &userId, bool available)
{
    qCDebug(lcWall, "->>>>>麦克风userid:%s   available:%d", qUtf8Printable(userId), available);
    if (available) {
        m_remoteAudio.insert(userId);
        applyStageRuleTo(userId); // before its first sound is played
    } else {
        m_remoteAudio.remove(userId);
    }
}

void CloudWallSession::onRemoteUserLeaveRoom(const QString &userId, int)
{
    m_remoteVideo.remove(userId);
    m_remoteAudio.remove(userId);
    m_remoteShare.remove(userId);
    m_cloudVideoArray.removeAll(userId);
    if (m_isEnterRoom && !MemberId::same(userId, ownUserId()))
        removeUserTiles(userId);
}

void CloudWallSession::onUserVoiceVolume(const QList<av::VolumeInfo> &volumes, int)
{
    // A report lists the members whose sound comes; a member it leaves out is silent, so a level shown from an
    // earlier report (one that came just after its microphone went off, say) does not stay on its tile.
    const QString own = ownUserId();
    QSet<QString> heard;
    for (const av::VolumeInfo &entry : volumes) {
        const QString key = entry.userId.isEmpty() ? own : entry.userId;
        if (tile(key)) {
            m_view.setTileVoice(key, entry.volume);
            heard.insert(key);
        }
    }
    for (const WallTile &camera : tiles())
        if (!camera.isSubStream && !camera.isLegacy() && !heard.contains(camera.key))
            m_view.setTileVoice(camera.key, 0);
}

void CloudWallSession::onNetworkQuality(const av::QualityInfo &local, const QList<av::QualityInfo> &remote)
{
    if (m_mediaConnectionLost) {
        setAllTilesNet(av::QualityInfo::kDown);
        return;
    }
    for (const av::QualityInfo &entry : remote) {
        if (tile(entry.userId))
            m_view.setTileNet(entry.userId, entry.quality);
    }
    const QString own = ownUserId();
    if (tile(own))
        m_view.setTileNet(own, local.quality);
}

void CloudWallSession::onStatistics(const av::Statistics &statistics)
{
    emit statisticsReceived(statistics);
}

// ---- the local user --------------------------------------------------------------------------------------------

void CloudWallSession::upCameraVideo()
{
    if (!m_client)
        return;
    const QString own = ownUserId();
    addCameraTile(own);
    m_client->setLocalViewFillMode(kFit);
    m_client->startLocalAudio();
    m_client->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    m_client->startLocalPreview(m_view.tileContent(own));
    m_client->muteLocalAudio(false);
    m_micOn = true;
    m_cameraOn = true;
    configVideo();
}

void CloudWallSession::configVideo()
{
    av::VideoEncParam param;
    param.videoResolution = av::Resolution640x360;
    param.resMode = 0;
    param.videoFps = 15;
    param.videoBitrate = 800;
    m_client->setVideoEncoderParam(param);
    m_client->setLocalViewMirror(false);
    m_client->setVideoEncoderMirror(false);
    m_client->setLocalViewRotation(0);
    m_client->setVideoEncoderRotation(0);
    m_client->setBeautyStyle(1, 7, 3, 3);
    VideoConfig::writeDefaults(m_session.videoConfig());
}

void CloudWallSession::stopOwnShare()
{
    m_client->stopScreenCapture();
    emit screenShareShown(false);
    removeShareTile(ownUserId());
}

void CloudWallSession::dowmCameraVideo(const std::function<void(bool)> &done)
{
    if (!m_client) {
        if (done)
            done(false);
        return;
    }
    emit stageLeft();
    if (m_room->isShareScreen())
        stopOwnShare();
    m_client->stopLocalAudio();
    m_client->stopLocalPreview();
    m_micOn = false;
    m_cameraOn = false;
    removeUserTiles(ownUserId());
    m_room->socketSendUserStopInteractSuccess();
    if (done)
        done(true);
}

void CloudWallSession::sendLiveStatus()
{
    m_room->socketSendPushLiveStatus(m_micOn, m_cameraOn);
}

void CloudWallSession::disabledMic()
{
    if (!m_client)
        return;
    m_client->stopLocalAudio();
    m_micOn = false;
    const QString own = ownUserId();
    if (tile(own))
        m_view.setTileVoice(own, 0);
    sendLiveStatus();
}

void CloudWallSession::enabledMic()
{
    if (!m_client)
        return;
    m_client->startLocalAudio();
    m_client->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    m_micOn = true;
}

void CloudWallSession::disabledCamera()
{
    if (!m_client)
        return;
    m_client->stopLocalPreview();
    m_cameraOn = false;
    const QString own = ownUserId();
    if (tile(own))
        m_view.setTileVideoOn(own, false);
}

void CloudWallSession::enabeldCamera()
{
    if (!m_client)
        return;
    const QString own = ownUserId();
    const bool hasTile = tile(own) != nullptr;
    if (hasTile)
        m_view.setTileVideoOn(own, true);
    m_client->startLocalPreview(hasTile ? m_view.tileContent(own) : nullptr);
    m_cameraOn = true;
}

void CloudWallSession::openOrCloseScreenShare(bool open)
{
    if (!m_client)
        return;
    if (!open) {
        stopOwnShare();
        m_room->socketSendSharedScreenCancel();
        return;
    }
    QPointer<CloudWallSession> self(this);
    m_view.pickScreenSource([self](const std::optional<av::ScreenCaptureSource> &source) {
        if (!self || !self->m_client)
            return;
        if (!source) {
            self->stopOwnShare();
        } else if (source->type == av::ScreenCaptureSource::Window || source->type == av::ScreenCaptureSource::Screen) {
            const QString own = self->ownUserId();
            self->m_client->selectScreenCaptureTarget(*source, QRect(), true, false);
            self->addShareTile(own);
            self->m_client->startScreenCapture(self->m_view.tileContent(own + QStringLiteral("SubStream")));
            self->m_client->setRemoteSubStreamViewFillMode(own, kFit);
            emit self->screenShareShown(true);
            self->m_room->socketSendSharedScreen();
        }
    });
}

// ---- leaving ---------------------------------------------------------------------------------------------------

void CloudWallSession::exitLive()
{
    m_entering = false;
    if (m_mediaConnectionLost)
        setMediaConnectionLost(false);
    // The path this wall started on counts, even when the session has already forgotten the live.
    if (!m_client || !m_isClientDelegate)
        return;
    m_client->stopLocalAudio();
    m_client->stopLocalPreview();
    m_client->stopBGM(); // the music goes with the room
    m_client->exitRoom();
    m_client->setDelegate(nullptr);
    m_isClientDelegate = false;
}

void CloudWallSession::exitLiveWith(const std::function<void(bool)> &completion)
{
    exitLive();
    if (completion)
        completion(true);
}
