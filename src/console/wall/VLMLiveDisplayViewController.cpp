// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/wall/VLMLiveDisplayViewController.h"

#include "console/wall/VLMCaptureSourceWindowController.h"
#include "console/wall/RenderViewManager.h"
#include "console/wall/VideoWallLayout.h"

#include "console/settings/VideoConfig.h"
#include "core/session/PZSingleton.h"
#include "core/settings/AppSettings.h"
#include "core/ui/HNQProgressHUD.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWall, "velmora.wall", QtInfoMsg)

namespace {

const QString kSubStream = QStringLiteral("SubStream");
constexpr int kVolumeIntervalMs = 300;
constexpr int kCloudLogLevel = 4;
constexpr av::FillMode kFit = av::FillMode::Fit;

} // namespace

VLMLiveDisplayViewControllerDelegate::~VLMLiveDisplayViewControllerDelegate() = default;

VLMLiveDisplayViewController::VLMLiveDisplayViewController(av::CloudAvClient *client, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
{
    setObjectName(QStringLiteral("VLMLiveDisplayViewController"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

VLMLiveDisplayViewController::~VLMLiveDisplayViewController()
{
    if (m_captureSourceWindowController)
        m_captureSourceWindowController->close();
    if (m_client && m_isClientDelegate)
        m_client->setDelegate(nullptr);
    detachLegacy();
    // The stack must not keep calling into a wall that is gone.
    if (legacyPath() && m_legacy->currentRoomNum() > 0)
        m_legacy->quitRoom({}, {});
}

QString VLMLiveDisplayViewController::ownUserId()
{
    const auto &user = PZSingleton::getInstance()->usermodel();
    return user ? user->user_id : QString();
}

bool VLMLiveDisplayViewController::cloudPath()
{
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    return detail && detail->setupview.usesCloudPath();
}

std::optional<quint32> VLMLiveDisplayViewController::roomNumber(const QString &roomId)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(roomId).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint32 number = roomId.toUInt(&ok);
    if (!ok || number == 0)
        return std::nullopt;
    return number;
}

void VLMLiveDisplayViewController::viewDidLoad()
{
    if (!cloudPath()) {
        if (m_client)
            m_client->setLogLevel(kCloudLogLevel);
        if (m_legacy) {
            m_legacyStarted = true;
            initLive();
            enterRoom();
        }
        return;
    }
    if (!m_client)
        return;
    m_client->setLogLevel(kCloudLogLevel);
    m_client->setDelegate(this);
    m_isClientDelegate = true;
    joinRoom();
}

// ---- layout ----------------------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::setLayout(qint64 layout)
{
    m_layout = layout;
}

int VLMLiveDisplayViewController::layoutStatus() const
{
    const auto isChoice = [](qint64 status) { return status == 1 || status == 2; };
    if (isChoice(m_layoutStatus))
        return m_layoutStatus;
    const auto &detail = PZSingleton::getInstance()->liveInfo();
    const qint64 mode = detail ? detail->setupview.layout_mode.toLongLong() : 0;
    return isChoice(mode) ? int(mode) : 1;
}

void VLMLiveDisplayViewController::updateLayout()
{
    updateLayoutVideoFrame();
}

void VLMLiveDisplayViewController::updateLayoutVideoFrame()
{
    qCDebug(lcWall, "updateLayoutVideoFrame:%lu", static_cast<unsigned long>(m_allVideoViews.size()));
    const VideoWallLayout::Kind kind = VideoWallLayout::choose(m_layout, layoutStatus());
    if (kind == VideoWallLayout::Kind::None)
        return;
    QList<VideoWallLayout::TileState> states;
    states.reserve(qsizetype(m_allVideoViews.size()));
    for (const auto &[key, tile] : m_allVideoViews)
        states.append({tile->isMainView(), tile->isFullScreen(), tile->isSubStream()});
    // A wall with tiles always has a main tile (the first camera tile when none is main).
    const int madeMain = VideoWallLayout::ensureMain(states);
    if (madeMain >= 0)
        m_allVideoViews.at(size_t(madeMain)).second->setIsMainView(true);
    const auto frames = VideoWallLayout::pass(kind, states, size(), legacyPath());
    for (size_t i = 0; i < m_allVideoViews.size(); ++i) {
        const std::optional<QRectF> &frame = frames.at(qsizetype(i));
        if (!frame)
            continue;
        VLMVideoView *tile = m_allVideoViews[i].second;
        if (tile->parentWidget() != this)
            tile->setParent(this);
        tile->setGeometry(frame->toRect());
        tile->show();
    }
}

void VLMLiveDisplayViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// ---- tiles -----------------------------------------------------------------------------------------------------

VLMVideoView *VLMLiveDisplayViewController::videoView(const QString &key) const
{
    const auto it = std::find_if(m_allVideoViews.cbegin(), m_allVideoViews.cend(),
                                 [&key](const auto &entry) { return entry.first == key; });
    return it == m_allVideoViews.cend() ? nullptr : it->second;
}

QStringList VLMLiveDisplayViewController::videoKeys() const
{
    QStringList keys;
    for (const auto &entry : m_allVideoViews)
        keys << entry.first;
    return keys;
}

VLMVideoView *VLMLiveDisplayViewController::makeTile(bool isSubStream, const QString &userId)
{
    // Owned by the wall from the start; a share tile shows with the next pass.
    auto *tile = new VLMVideoView(isSubStream, m_client, this);
    tile->setFillMode(1);
    tile->setUserID(userId);
    tile->setDelegate(this);
    tile->setRoom(m_room);
    tile->applyCloudTileLook();
    return tile;
}

VLMVideoView *VLMLiveDisplayViewController::addVideoViewWithUserID(const QString &userId)
{
    VLMVideoView *tile = videoView(userId);
    if (!tile) {
        tile = makeTile(false, userId);
        const bool hasMain = std::any_of(m_allVideoViews.cbegin(), m_allVideoViews.cend(),
                                         [](const auto &entry) { return entry.second->isMainView(); });
        tile->setIsMainView(!hasMain);
        m_allVideoViews.emplace_back(userId, tile);
        tile->show();
    }
    updateLayoutVideoFrame();
    return tile;
}

VLMVideoView *VLMLiveDisplayViewController::addSubStreamViewWithjUserID(const QString &userId)
{
    const QString key = userId + kSubStream;
    VLMVideoView *tile = videoView(key);
    if (!tile) {
        tile = makeTile(true, userId);
        m_allVideoViews.emplace_back(key, tile);
    }
    updateLayoutVideoFrame();
    return tile;
}

void VLMLiveDisplayViewController::takeTile(const QString &key)
{
    const auto it = std::find_if(m_allVideoViews.begin(), m_allVideoViews.end(),
                                 [&key](const auto &entry) { return entry.first == key; });
    if (it == m_allVideoViews.end())
        return;
    VLMVideoView *tile = it->second;
    const bool wasMain = tile->isMainView();
    m_allVideoViews.erase(it);
    tile->hide();
    tile->deleteLater();
    if (wasMain && !m_allVideoViews.empty())
        m_allVideoViews.front().second->setIsMainView(true);
}

void VLMLiveDisplayViewController::removeVideoShareViewFromUserID(const QString &userId)
{
    takeTile(userId + kSubStream);
    updateLayoutVideoFrame();
}

void VLMLiveDisplayViewController::removeVideoViewFromUserID(const QString &userId)
{
    takeTile(userId);
    takeTile(userId + kSubStream);
    for (const int kind : {1, 2, 3})
        takeTile(RenderViewManager::codeUser(userId, kind));
    updateLayoutVideoFrame();
}

void VLMLiveDisplayViewController::updataUserDeviceInfoWith(const QJsonObject &deviceInfo, const QString &userId)
{
    if (VLMVideoView *tile = videoView(userId))
        tile->updataUserDeviceStatus(deviceInfo);
}

void VLMLiveDisplayViewController::cellDoubleClickWithVideoView(VLMVideoView *view)
{
    for (const auto &entry : m_allVideoViews)
        entry.second->setIsMainView(entry.second == view);
    updateLayout();
}

QWidget *VLMLiveDisplayViewController::fullScreenHost() const
{
    if (auto *console = qobject_cast<QWidget *>(PZSingleton::getInstance()->mainVideoViewVC()))
        return console;
    return parentWidget();
}

// ---- cloud path: entering --------------------------------------------------------------------------------------

void VLMLiveDisplayViewController::joinRoom()
{
    PZSingleton *session = PZSingleton::getInstance();
    const auto &detail = session->liveInfo();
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
    params.userSig = session->avSig();
    params.privateMapKey = session->privMapEncrypt();
    params.roomId = *room;
    m_entering = true;
    m_client->enterRoom(params, av::AppScene::VideoCall);
    HNQProgressHUD::showMessage(QString(), this);
}

void VLMLiveDisplayViewController::failEntering(int code, const QString &message)
{
    m_entering = false;
    HNQProgressHUD::dismiss();
    PZSingleton::showAlertWithContent(QStringLiteral("进入音视频房间失败（%1）：%2").arg(code).arg(message));
}

void VLMLiveDisplayViewController::onEnterRoom(int result)
{
    if (!m_entering)
        return;
    if (result < 0) {
        failEntering(result, QStringLiteral("无法进入房间"));
        return;
    }
    m_entering = false;
    m_isEnterRoom = true;
    HNQProgressHUD::dismiss();
    if (PZSingleton::getInstance()->selfIsHost())
        upCameraVideo();
    const QString own = ownUserId();
    for (const QString &uasid : std::as_const(m_cloudVideoArray)) {
        if (uasid == own) {
            qCDebug(lcWall) << "是自己，已经本地加过了，不同再加了";
            continue;
        }
        showRemoteCamera(uasid);
    }
}

void VLMLiveDisplayViewController::onError(int code, const QString &message)
{
    qCWarning(lcWall) << "cloud client error" << code << message;
    if (m_entering)
        failEntering(code, message);
}

// ---- cloud path: remote users ----------------------------------------------------------------------------------

void VLMLiveDisplayViewController::showRemoteCamera(const QString &userId)
{
    VLMVideoView *tile = addVideoViewWithUserID(userId);
    m_client->setRemoteViewFillMode(userId, kFit);
    m_client->startRemoteView(userId, tile->contentView());
}

void VLMLiveDisplayViewController::addMicVideo(const QString &uasid)
{
    if (!m_isEnterRoom) {
        m_cloudVideoArray.append(uasid);
        return;
    }
    if (uasid == ownUserId())
        return;
    showRemoteCamera(uasid);
}

void VLMLiveDisplayViewController::showRemoteCameraIfAvailable(const QString &uasid)
{
    if (m_client && m_isEnterRoom && m_remoteVideo.contains(uasid) && uasid != ownUserId() && !videoView(uasid))
        showRemoteCamera(uasid);
}

void VLMLiveDisplayViewController::onUserVideoAvailable(const QString &userId, bool available)
{
    qCDebug(lcWall, "->>>>>摄像头userid:%s   available:%d", qUtf8Printable(userId), available);
    if (available)
        m_remoteVideo.insert(userId);
    else
        m_remoteVideo.remove(userId);
    if (available)
        addMicVideo(userId);
    else if (!m_isEnterRoom)
        m_cloudVideoArray.removeAll(userId); // a camera gone before entry gets no empty tile
}

void VLMLiveDisplayViewController::onUserSubStreamAvailable(const QString &userId, bool available)
{
    if (!available) {
        removeVideoShareViewFromUserID(userId);
        return;
    }
    VLMVideoView *tile = addSubStreamViewWithjUserID(userId);
    m_client->startRemoteSubStreamView(userId, tile->contentView());
    m_client->setRemoteSubStreamViewFillMode(userId, kFit);
}

void VLMLiveDisplayViewController::onUserAudioAvailable(const QString &userId, bool available)
{
    qCDebug(lcWall, "->>>>>麦克风userid:%s   available:%d", qUtf8Printable(userId), available);
}

void VLMLiveDisplayViewController::onUserVoiceVolume(const QList<av::VolumeInfo> &volumes, int)
{
    const QString own = ownUserId();
    for (const av::VolumeInfo &entry : volumes) {
        if (VLMVideoView *tile = videoView(entry.userId.isEmpty() ? own : entry.userId))
            tile->updataVoiceStatusWith(entry.volume);
    }
}

void VLMLiveDisplayViewController::onNetworkQuality(const av::QualityInfo &local, const QList<av::QualityInfo> &remote)
{
    for (const av::QualityInfo &entry : remote) {
        if (VLMVideoView *tile = videoView(entry.userId))
            tile->updataNetWith(entry.quality);
    }
    if (VLMVideoView *tile = videoView(ownUserId()))
        tile->updataNetWith(local.quality);
}

void VLMLiveDisplayViewController::onStatistics(const av::Statistics &statistics)
{
    emit statisticsReceived(statistics);
}

// ---- cloud path: the local user --------------------------------------------------------------------------------

void VLMLiveDisplayViewController::upCameraVideo()
{
    if (legacyPath()) {
        upLegacyCamera();
        return;
    }
    if (!m_client)
        return;
    VLMVideoView *tile = addVideoViewWithUserID(ownUserId());
    m_client->setLocalViewFillMode(kFit);
    m_client->startLocalAudio();
    m_client->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    m_client->startLocalPreview(tile->contentView());
    m_client->muteLocalAudio(false);
    m_micOn = true;
    m_cameraOn = true;
    configVideo();
}

void VLMLiveDisplayViewController::configVideo()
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
    VideoConfig::writeDefaults(PZSingleton::getInstance()->videoConfig());
}

void VLMLiveDisplayViewController::dowmCameraVideo(const std::function<void(bool)> &done)
{
    if (legacyPath()) {
        downLegacyCamera(done);
        return;
    }
    if (!m_client) {
        if (done)
            done(false);
        return;
    }
    emit stageLeft();
    const QString own = ownUserId();
    if (m_room->isShareScreen()) {
        m_client->stopScreenCapture();
        emit screenShareShown(false);
        removeVideoShareViewFromUserID(own);
    }
    m_client->stopLocalAudio();
    m_client->stopLocalPreview();
    m_micOn = false;
    m_cameraOn = false;
    removeVideoViewFromUserID(own);
    m_room->socketSendUserStopInteractSuccess();
    if (done)
        done(true);
}

void VLMLiveDisplayViewController::sendLiveStatus()
{
    m_room->socketSendPushLiveStatus(m_micOn, m_cameraOn);
}

void VLMLiveDisplayViewController::disabledMic()
{
    if (legacyPath()) {
        disabledMicLegacy();
        return;
    }
    if (!m_client)
        return;
    m_client->stopLocalAudio();
    m_micOn = false;
    if (VLMVideoView *tile = videoView(ownUserId()))
        tile->updataVoiceStatusWith(0);
    sendLiveStatus();
}

void VLMLiveDisplayViewController::enabledMic()
{
    if (legacyPath()) {
        enabledMicLegacy();
        return;
    }
    if (!m_client)
        return;
    m_client->startLocalAudio();
    m_client->enableAudioVolumeEvaluation(kVolumeIntervalMs);
    m_micOn = true;
}

void VLMLiveDisplayViewController::disabledCamera()
{
    if (legacyPath()) {
        disabledCameraLegacy();
        return;
    }
    if (!m_client)
        return;
    m_client->stopLocalPreview();
    m_cameraOn = false;
    if (VLMVideoView *tile = videoView(ownUserId()))
        tile->updataVideoStatusWith(false);
}

void VLMLiveDisplayViewController::enabeldCamera()
{
    if (legacyPath()) {
        enabeldCameraLegacy();
        return;
    }
    if (!m_client)
        return;
    VLMVideoView *tile = videoView(ownUserId());
    if (tile)
        tile->updataVideoStatusWith(true);
    m_client->startLocalPreview(tile ? tile->contentView() : nullptr);
    m_cameraOn = true;
}

void VLMLiveDisplayViewController::openOrCloseScreenShare(bool open)
{
    if (!m_client)
        return;
    const QString own = ownUserId();
    if (!open) {
        m_client->stopScreenCapture();
        emit screenShareShown(false);
        removeVideoShareViewFromUserID(own);
        m_room->socketSendSharedScreenCancel();
        return;
    }
    if (m_captureSourceWindowController)
        m_captureSourceWindowController->close();
    auto *picker = new VLMCaptureSourceWindowController(*m_client);
    m_captureSourceWindowController = picker;
    QPointer<VLMLiveDisplayViewController> self(this);
    QPointer<VLMCaptureSourceWindowController> sheet(picker);
    picker->setOnSelectSource([self, sheet](const std::optional<av::ScreenCaptureSource> &source) {
        if (self && self->m_client) {
            const QString own = ownUserId();
            if (!source) {
                self->m_client->stopScreenCapture();
                emit self->screenShareShown(false);
                self->removeVideoShareViewFromUserID(own);
            } else if (source->type == av::ScreenCaptureSource::Window
                       || source->type == av::ScreenCaptureSource::Screen) {
                self->m_client->selectScreenCaptureTarget(*source, QRect(), true, false);
                VLMVideoView *tile = self->addSubStreamViewWithjUserID(own);
                self->m_client->startScreenCapture(tile->contentView());
                self->m_client->setRemoteSubStreamViewFillMode(own, kFit);
                emit self->screenShareShown(true);
                self->m_room->socketSendSharedScreen();
            }
        }
        if (sheet)
            sheet->close();
    });
    picker->beginSheet(window());
}

void VLMLiveDisplayViewController::exitLive()
{
    if (m_captureSourceWindowController)
        m_captureSourceWindowController->close();
    m_entering = false;
    if (legacyPath()) {
        quitLegacyRoom({});
        return;
    }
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

void VLMLiveDisplayViewController::exitLiveWith(const std::function<void(bool)> &completion)
{
    if (legacyPath()) {
        if (m_captureSourceWindowController)
            m_captureSourceWindowController->close();
        quitLegacyRoom(completion);
        return;
    }
    exitLive();
    if (completion)
        completion(true);
}
