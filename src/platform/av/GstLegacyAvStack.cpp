// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/av/GstLegacyAvStack.h"

#include "platform/av/VideoSurface.h"

#include <array>

#include <QWidget>

namespace av {

namespace {

const QString kMaster = QStringLiteral("LiveMaster");
const QString kGuestOnStage = QStringLiteral("LiveGuest");
const QString kGuest = QStringLiteral("Guest");

QString moduleFor(int engineError)
{
    return engineError == ErrMediaFailed ? QStringLiteral("AVContext") : QStringLiteral("AVRoom");
}

int legacyCode(int engineError)
{
    switch (engineError) {
    case ErrRoomNotFound:
        return LegacyErrHostAbsent;
    case ErrMediaFailed:
        return LegacyErrMedia;
    case ErrInvalidParams:
        return LegacyErrInvalidParams;
    default:
        return LegacyErrServer;
    }
}

} // namespace

GstLegacyAvStack::GstLegacyAvStack(AvEngineOptions options, QObject *parent)
    : QObject(parent), m_engine(std::move(options))
{
    connect(&m_engine, &GstAvEngine::streamChanged, this, &GstLegacyAvStack::onStreamChanged);
    connect(&m_engine, &GstAvEngine::firstFrame, this, [this](const QString &userId, bool share, QSize size) {
        if (m_options.firstFrameListener)
            m_options.firstFrameListener->onFirstFrame(size.width(), size.height(),
                                                       userId.isEmpty() ? m_userId : userId,
                                                       share ? LegacySrcType::Screen : LegacySrcType::Camera);
    });
    connect(&m_engine, &GstAvEngine::connectionLost, this, [this] {
        if (m_options.roomDisconnectListener)
            m_options.roomDisconnectListener->onRoomDisconnect(LegacyErrServer, QStringLiteral("room server lost"));
    });
    m_engine.audioDataHook = [this](const QByteArray &pcm, int type) {
        // The engine hands over the captured microphone (0) and each remote stream (6), which is also what is
        // played out (5).
        const quint32 registered = m_audioTypes.load();
        const QList<int> types = type == AudioDataMix ? QList<int>{AudioDataMix, AudioDataPlay} : QList<int>{type};
        QMutexLocker lock(&m_audioMutex);
        for (int t : types)
            if (m_audioDelegate && (registered & (1u << t)))
                m_audioDelegate->onAudioData(pcm, t);
    };
}

GstLegacyAvStack::~GstLegacyAvStack()
{
    // No listener hears of the teardown; the streaming threads are stopped before the hook goes.
    m_engine.disconnect(this);
    m_engine.exitRoom();
    unregisterAllAudioDataCallbacks();
    m_engine.audioDataHook = {};
}

void GstLegacyAvStack::later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// ---- account --------------------------------------------------------------------------------------------------------

void GstLegacyAvStack::setChannelMode(int, const QString &)
{
    // One channel to the room server whatever the mode.
}

void GstLegacyAvStack::initSdk(int appId, std::function<void(int)> done)
{
    m_appId = appId;
    const int code = appId > 0 ? 0 : LegacyErrInvalidParams;
    later([done, code] {
        if (done)
            done(code);
    });
}

void GstLegacyAvStack::setLogLevel(int level)
{
    m_engine.setLogLevel(level);
}

void GstLegacyAvStack::setMessagingLogLevel(int)
{ }

void GstLegacyAvStack::login(const QString &userId, const QString &sig, LegacySuccess ok, LegacyFailure fail)
{
    if (m_appId <= 0 || userId.isEmpty() || sig.isEmpty()) {
        later([fail] {
            if (fail)
                fail(QStringLiteral("IMSDK"), LegacyErrInvalidParams, QStringLiteral("invalid login parameters"));
        });
        return;
    }
    m_userId = userId;
    m_sig = sig; // checked by the room server when a room is entered
    later([ok] {
        if (ok)
            ok();
    });
}

void GstLegacyAvStack::renewSignature(const QString &sig)
{
    if (m_userId.isEmpty() || sig.isEmpty())
        return;
    m_sig = sig;
    m_engine.renewSignature(sig);
}

void GstLegacyAvStack::logout(LegacySuccess ok, LegacyFailure)
{
    if (m_engine.isInRoom())
        m_engine.exitRoom();
    m_userId.clear();
    m_sig.clear();
    later([ok] {
        if (ok)
            ok();
    });
}

// ---- room -----------------------------------------------------------------------------------------------------------

// The service that issued the signature makes the room on the server (for the live's first host); creating it here
// is entering it like everybody else, and it fails the same way while the room is not there.
void GstLegacyAvStack::createRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail)
{
    enter(roomNum, options, std::move(ok), std::move(fail));
}

void GstLegacyAvStack::joinRoom(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail)
{
    enter(roomNum, options, std::move(ok), std::move(fail));
}

void GstLegacyAvStack::enter(int roomNum, const LegacyLiveOptions &options, LegacySuccess ok, LegacyFailure fail)
{
    auto failLater = [this, fail](int code, const QString &message) {
        later([fail, code, message] {
            if (fail)
                fail(QStringLiteral("AVRoom"), code, message);
        });
    };
    if (m_userId.isEmpty())
        return failLater(LegacyErrNotLoggedIn, QStringLiteral("not logged in"));
    if (roomNum <= 0)
        return failLater(LegacyErrInvalidParams, QStringLiteral("invalid room number"));
    m_options = options;
    m_role = options.controlRole;
    m_cameraPos = options.cameraPos;
    EnterRoomParams params;
    params.appId = quint32(m_appId);
    params.userId = m_userId;
    params.userSig = m_sig;
    params.roomId = quint32(roomNum);
    m_engine.enter(params, [this, ok, fail](int result) {
        if (result < 0) {
            m_options = {};
            if (fail)
                fail(moduleFor(result), legacyCode(result),
                     result == ErrRoomNotFound ? QStringLiteral("room does not exist")
                                               : QStringLiteral("cannot enter room"));
            return;
        }
        if (mayPublish() && (m_options.autoCamera || m_options.autoMic))
            m_engine.setPublishing(m_options.autoCamera, m_options.autoMic);
        if (ok)
            ok();
    });
}

int GstLegacyAvStack::currentRoomNum() const
{
    return m_engine.isInRoom() ? int(m_engine.roomId()) : 0;
}

void GstLegacyAvStack::quitRoom(LegacySuccess ok, LegacyFailure fail)
{
    if (!m_engine.isInRoom()) {
        later([fail] {
            if (fail)
                fail(QStringLiteral("AVRoom"), LegacyErrNotInRoom, QStringLiteral("not in a room"));
        });
        return;
    }
    m_options = {};
    m_engine.exitRoom();
    later([ok] {
        if (ok)
            ok();
    });
}

bool GstLegacyAvStack::mayPublish() const
{
    return m_role == kMaster || m_role == kGuestOnStage;
}

void GstLegacyAvStack::changeRole(const QString &role, LegacySuccess ok, LegacyFailure fail)
{
    if (!m_engine.isInRoom() || (role != kMaster && role != kGuestOnStage && role != kGuest)) {
        later([fail] {
            if (fail)
                fail(QStringLiteral("AVRoom"), LegacyErrInvalidParams, QStringLiteral("cannot change role"));
        });
        return;
    }
    m_role = role;
    if (mayPublish()) {
        later([ok] {
            if (ok)
                ok();
        });
        return;
    }
    // An audience member sends nothing.
    m_engine.setSharing(false);
    m_engine.setPublishing(false, false, [ok, fail](int err) {
        if (err == 0) {
            if (ok)
                ok();
        } else if (fail) {
            fail(moduleFor(err), legacyCode(err), QStringLiteral("cannot stop publishing"));
        }
    });
}

// ---- devices --------------------------------------------------------------------------------------------------------

namespace {
std::function<void(int)> completion(LegacySuccess ok, LegacyFailure fail, const QString &what)
{
    return [ok = std::move(ok), fail = std::move(fail), what](int err) {
        if (err == 0) {
            if (ok)
                ok();
        } else if (fail) {
            fail(moduleFor(err), legacyCode(err), what);
        }
    };
}
} // namespace

bool GstLegacyAvStack::refused(bool on, const LegacyFailure &fail, const QString &message)
{
    // Switching on needs the room and a role on stage; switching off needs the room.
    if (m_engine.isInRoom() && (!on || mayPublish()))
        return false;
    later([fail, message] {
        if (fail)
            fail(QStringLiteral("AVContext"), LegacyErrNotInRoom, message);
    });
    return true;
}

void GstLegacyAvStack::enableCamera(int pos, bool on, LegacySuccess ok, LegacyFailure fail)
{
    if (refused(on, fail, QStringLiteral("camera not allowed")))
        return;
    m_cameraPos = pos;
    m_engine.setPublishing(on, m_engine.isPublishingAudio(), completion(ok, fail, QStringLiteral("camera failed")));
}

void GstLegacyAvStack::enableMic(bool on, LegacySuccess ok, LegacyFailure fail)
{
    if (refused(on, fail, QStringLiteral("microphone not allowed")))
        return;
    m_engine.setPublishing(m_engine.isPublishingVideo(), on, completion(ok, fail, QStringLiteral("microphone failed")));
}

void GstLegacyAvStack::enableScreenShare(bool on, LegacySuccess ok, LegacyFailure fail)
{
    if (refused(on, fail, QStringLiteral("screen share not allowed")))
        return;
    m_engine.setSharing(on, completion(ok, fail, QStringLiteral("screen share failed")));
}

void GstLegacyAvStack::setScreenShareRect(QRect rect)
{
    ScreenCaptureSource screen;
    screen.type = ScreenCaptureSource::Screen;
    screen.sourceId = 0;
    m_engine.selectScreenCaptureTarget(screen, rect, true, false);
}

// ---- stream events --------------------------------------------------------------------------------------------------

void GstLegacyAvStack::onStreamChanged(const QString &userId, char kind, bool available)
{
    LegacyRoomListener *listener = m_options.memberStatusListener;
    if (!listener)
        return;
    LegacyEvent event;
    switch (kind) {
    case 'v':
        event = available ? LegacyEvent::CameraOn : LegacyEvent::CameraOff;
        break;
    case 'a':
        event = available ? LegacyEvent::AudioOn : LegacyEvent::AudioOff;
        break;
    default:
        event = available ? LegacyEvent::ScreenOn : LegacyEvent::ScreenOff;
        break;
    }
    listener->onEndpointsUpdateInfo(event, {LegacyEndpoint{userId.isEmpty() ? m_userId : userId}});
}

// ---- render views ---------------------------------------------------------------------------------------------------

QWidget *GstLegacyAvStack::addRenderView(QWidget *parent, QRect rect, const QString &identifier, LegacySrcType srcType)
{
    auto *view = new QWidget(parent);
    view->setGeometry(rect);
    view->show();
    const bool share = srcType != LegacySrcType::Camera;
    const bool own = identifier == m_userId;
    // The own camera is the local preview; the own share is keyed by the own id like any member's.
    const QString userId = own && !share ? QString() : identifier;
    // The stack's views show the whole picture, with bars where the view's shape differs from it (a tile alone on
    // the wall is taller than a camera's picture: filled, the picture would lose both its sides).
    if (share)
        m_engine.setRemoteSubStreamViewFillMode(userId, FillMode::Fit);
    else if (userId.isEmpty())
        m_engine.setLocalViewFillMode(FillMode::Fit);
    else
        m_engine.setRemoteViewFillMode(userId, FillMode::Fit);
    m_engine.bindView(view, userId, share);
    return view;
}

void GstLegacyAvStack::removeRenderView(const QString &identifier, LegacySrcType srcType)
{
    const bool share = srcType != LegacySrcType::Camera;
    m_engine.unbindStream(identifier == m_userId && !share ? QString() : identifier, share);
}

// ---- filter kit -----------------------------------------------------------------------------------------------------

void GstLegacyAvStack::setBeautyLevel(int level)
{
    m_beauty = std::clamp(level, 0, 9);
    m_engine.setBeautyStyle(1, m_beauty, m_whiteness, 0);
}

void GstLegacyAvStack::setWhitenessLevel(int level)
{
    m_whiteness = std::clamp(level, 0, 9);
    m_engine.setBeautyStyle(1, m_beauty, m_whiteness, 0);
}

int GstLegacyAvStack::processData(uchar *data, int inType, int outType, int size, int width, int height)
{
    // I420 (2): the brightness plane is smoothed (the engine's beauty filter) and brightened; RGBA (1): every
    // colour channel is brightened.
    if (!data || width <= 0 || height <= 0 || inType != outType || (inType != 1 && inType != 2))
        return -1;
    const qint64 pixels = qint64(width) * height;
    if ((inType == 2 && size < pixels * 3 / 2) || (inType == 1 && size < pixels * 4))
        return -1;
    std::array<uchar, 256> lift{};
    for (int v = 0; v < 256; ++v)
        lift[v] = uchar(std::min(255, v + m_whiteness * 3));
    if (inType == 1) {
        for (qint64 i = 0; i < pixels * 4; i += 4) {
            data[i] = lift[data[i]];
            data[i + 1] = lift[data[i + 1]];
            data[i + 2] = lift[data[i + 2]];
        }
        return 0;
    }
    m_filter.setLevel(m_beauty);
    m_filter.apply(data, width, height, width);
    for (qint64 i = 0; i < pixels; ++i)
        data[i] = lift[data[i]];
    return 0;
}

// ---- audio and video hooks ------------------------------------------------------------------------------------------

void GstLegacyAvStack::setAudioDataEventDelegate(LegacyAudioDataDelegate *delegate)
{
    QMutexLocker lock(&m_audioMutex);
    m_audioDelegate = delegate;
}

void GstLegacyAvStack::registerAudioDataCallback(int type)
{
    if (type >= 0 && type < 32)
        m_audioTypes |= 1u << type;
}

void GstLegacyAvStack::unregisterAllAudioDataCallbacks()
{
    m_audioTypes = 0;
    QMutexLocker lock(&m_audioMutex); // waits for a callback in flight
}

void GstLegacyAvStack::setAudioDataDbVolume(int type, int volume)
{
    m_dbVolumes.insert(type, volume);
}

void GstLegacyAvStack::setLocalVideoDelegate(LegacyLocalVideoDelegate *delegate)
{
    m_localVideo = delegate;
    if (!delegate) {
        m_engine.setLocalFrameHook({});
        return;
    }
    m_engine.setLocalFrameHook([this](const QImage &frame) {
        if (!m_localVideo)
            return;
        QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        m_localVideo->onLocalVideo(rgba.bits(), int(rgba.sizeInBytes()), rgba.width(), rgba.height(), 1);
    });
}

} // namespace av
