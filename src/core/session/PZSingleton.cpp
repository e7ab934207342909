// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/PZSingleton.h"

#include "core/models/ServerText.h"
#include "core/session/AppWindows.h"
#include "core/session/LiveConsole.h"
#include "core/tools/PZTools.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>

namespace {
// Routes session, live, alert and permission requests from one process-wide object to whatever
// currently serves them, with a fallback where nothing is installed, such as an own session or the
// system's permissions. A live's state is copied into the console's context by openLive() and back
// by closeLive(), so live() keeps its content across both switches. The permission checks end in
// checkDevicePermission(), which answers directly when the status is known and through the event
// loop when it has to ask.
SystemMediaPermissions &systemPermissions()
{
    static SystemMediaPermissions instance;
    return instance;
}
} // namespace

PZSingleton *PZSingleton::getInstance()
{
    static PZSingleton *instance = new PZSingleton; // thread-safe first use; lives for the whole process
    return instance;
}

PZSingleton::PZSingleton()
{
    // The session is used on the main thread; a first use from another thread must not tie it to that thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

// ---- the session and the open live ----------------------------------------------------------------------------------

UserSession &PZSingleton::session() const
{
    if (m_session)
        return *m_session;
    // Built once and then kept, so going back to the own session later finds the same object with
    // its state. The member is mutable because this getter is const.
    if (!m_ownSession)
        m_ownSession = new UserSession(const_cast<PZSingleton *>(this));
    return *m_ownSession;
}

void PZSingleton::setSession(UserSession *session)
{
    // Stores the bare pointer, so the session must stay alive until another one or null is set.
    m_session = session;
}

void PZSingleton::setLiveInfo(std::optional<LiveDetailModel> detail)
{
    const std::optional<UserModel> &user = usermodel();
    // With nobody signed in the id is none, and the compere flag becomes false.
    live().setLiveInfo(std::move(detail), user ? std::optional<QString>(user->user_id) : std::nullopt);
}

void PZSingleton::openLive(LiveContext *context)
{
    // A context that is already open is left alone; copying it onto itself would change nothing.
    if (!context || context == m_live)
        return;
    *context = *m_live;
    // Switched after the copy, which still reads the previous context. From here the context must
    // outlive its time as the open one, until closeLive() takes it out.
    m_live = context;
}

void PZSingleton::closeLive(LiveContext *context)
{
    // If console A closes after B has opened, A's context is no longer m_live, and its old state
    // must not overwrite B's.
    if (!context || context != m_live || context == &m_standingLive)
        return;
    m_standingLive = *context;
    m_live = &m_standingLive;
}

// ---- alerts -------------------------------------------------------------------------------------------------------

AlertSheet PZSingleton::alertWithContent(const QString &content)
{
    AlertSheet sheet;
    sheet.message = QStringLiteral("提示");
    // The icon, the single button and the missing cancel button come from AlertSheet's defaults,
    // so Escape has no button to answer with.
    sheet.informative = content;
    return sheet;
}

void PZSingleton::showAlertWithContent(const QString &content, std::function<void()> answered)
{
    AlertPresenter *presenter = getInstance()->alertPresenter();
    if (!presenter) {
        // Without a presenter nobody could press the button, so the callback runs before this call
        // returns and the caller's flow goes on.
        qWarning().noquote() << QStringLiteral("alert: %1").arg(ServerText::logged(content));
        if (answered)
            answered();
        return;
    }
    // The button index is ignored, as the sheet has one button. The null window makes the alert
    // application-modal.
    presenter->present(alertWithContent(content), nullptr, [answered = std::move(answered)](int) {
        if (answered)
            answered();
    });
}

void PZSingleton::showAlertWithContent(const QString &content, QObject *window, std::function<void()> answered)
{
    AlertPresenter *presenter = getInstance()->alertPresenter();
    // Unlike the overload without a window, this path logs nothing; it just runs the callback at
    // once.
    if (!window || !presenter) {
        if (answered)
            answered();
        return;
    }
    presenter->present(alertWithContent(content), window, [answered = std::move(answered)](int) {
        if (answered)
            answered();
    });
}

// ---- application's services -----------------------------------------------------------------------------------------

MediaPermissions &PZSingleton::mediaPermissions() const
{
    return m_mediaPermissions ? *m_mediaPermissions : systemPermissions();
}

void PZSingleton::launchLiveWithLive(const VLMLiveListCellModel &entry, QWidget *controller)
{
    if (m_appWindows)
        m_appWindows->launchLiveWithLive(entry, controller);
    else
        qInfo() << "launch: no window opener for live" << entry.effectiveId();
}

void PZSingleton::launchLiveWithID(const QString &liveId, const QString &title, QWidget *controller)
{
    if (m_appWindows)
        m_appWindows->launchLiveWithID(liveId, title, controller);
    else
        qInfo() << "launch: no window opener for live" << liveId;
}

// ---- permissions --------------------------------------------------------------------------------------------------

void PZSingleton::checkPermissionWith(PermissionCallback callback)
{
    // The microphone is checked inside the camera's answer, so the two system prompts come one
    // after the other. A camera refusal ends the chain, and the callback gets a single false.
    checkCameraPermissionWith([this, callback = std::move(callback)](bool granted) {
        if (!granted) {
            if (callback)
                callback(false);
            return;
        }
        checkMicrophonePermissionWith(callback);
    });
}

void PZSingleton::checkCameraPermissionWith(PermissionCallback callback)
{
    checkDevicePermission(MediaPermissions::Device::Camera, std::move(callback));
}

void PZSingleton::checkMicrophonePermissionWith(PermissionCallback callback)
{
    checkDevicePermission(MediaPermissions::Device::Microphone, std::move(callback));
}

void PZSingleton::checkDevicePermission(MediaPermissions::Device device, PermissionCallback callback)
{
    const bool camera = device == MediaPermissions::Device::Camera;
    // Wraps the callback so that an empty one is accepted on each path below.
    auto answer = [callback = std::move(callback)](bool granted) {
        if (callback)
            callback(granted);
    };
    MediaPermissions &permissions = mediaPermissions();
    switch (permissions.authorizationStatus(device)) {
    case MediaPermissions::Status::Restricted:
    case MediaPermissions::Status::Denied:
        // present() returns at once, so the false answer follows without waiting for the user to
        // close the alert.
        showAlertWithContent(
            camera ? QStringLiteral("您没有相机使用权限,请到 系统偏好设置->安全与隐私->隐私 中开启权限。")
                   : QStringLiteral("您没有麦克风使用权限,请到 系统偏好设置->安全与隐私->隐私 中开启权限。"));
        answer(false);
        return;
    case MediaPermissions::Status::Authorized:
        answer(true);
        return;
    case MediaPermissions::Status::NotDetermined:
        break;
    }
    // The system's answer may arrive on another thread: the answer and the refusal alert are both queued to the
    // main thread, the answer first so that it does not wait for the alert.
    QPointer<PZSingleton> self(this);
    // The guarded pointer is tested before it is used as the target of the queued calls.
    permissions.requestAccess(device, [self, camera, answer](bool granted) {
        if (!self)
            return;
        // Having self as context object makes the call run on the thread that object lives on,
        // whichever thread the system answered on.
        QMetaObject::invokeMethod(
            self, [answer, granted] { answer(granted); }, Qt::QueuedConnection);
        if (!granted) {
            const QString text =
                camera ? QStringLiteral("没有相机权限无法参与直播") : QStringLiteral("没有麦克风权限无法参与直播");
            QMetaObject::invokeMethod(
                self, [text] { showAlertWithContent(text); }, Qt::QueuedConnection);
        }
    });
}

// ---- roles --------------------------------------------------------------------------------------------------------

bool PZSingleton::adminIsHavemic() const
{
    const LiveConsole *console = mainVideoViewVC();
    if (!console)
        return false;
    const std::optional<QList<VLMOnlineUserModel>> members = console->onlineMembers();
    // No list yet and an empty list both give false.
    if (!members)
        return false;
    // "1" marks an administrator; any other value (including "0") does not.
    return std::any_of(members->cbegin(), members->cend(), [](const VLMOnlineUserModel &m) {
        // Both conditions must hold for the same member: an administrator off stage and an
        // ordinary member on stage do not add up to true.
        return m.is_admin == QLatin1String("1") && m.interactStatus == VLMOnlineUserModel::OnStage;
    });
}

// ---- helpers ------------------------------------------------------------------------------------------------------

std::optional<QJsonObject> PZSingleton::josnStringToDictionary(const QString &text)
{
    // Tests for null, not for empty: an empty but non-null text still goes to the parser.
    if (text.isNull())
        return std::nullopt;
    const QJsonValue value = PZTools::jsonStringToNSDictionary(text);
    // Valid JSON of another kind, such as the array [1], is turned down too.
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonObject> PZSingleton::josnStringToDictionary(const QJsonObject &dictionary)
{
    // Goes through JSON text and back, so the text overload's rules decide the result.
    return josnStringToDictionary(PZTools::dataTOjsonString(dictionary));
}

QSizeF PZSingleton::sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize)
{
    if (text.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(QPointF(0, 0), maxSize), Qt::TextWordWrap, text);
    // Wrapping limits the width where words allow it, but the bounds may still exceed the maximum.
    // Each dimension is cut by itself: bounds of 180 x 90 within 200 x 60 give 180 x 60.
    return bounds.size().boundedTo(maxSize);
}
