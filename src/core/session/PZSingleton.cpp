// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/session/PZSingleton.h"

#include "platform/CredentialStore.h"
#include "platform/UserDefaults.h"
#include "core/session/AppWindows.h"
#include "core/session/LiveConsole.h"
#include "core/tools/PZTools.h"
#include "core/models/MemberId.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>

namespace {
const QString kAccessTokenKey = QStringLiteral("Accesstoken");
const QString kRefreshTokenKey = QStringLiteral("Refreshtoken");
const QString kCdnModelKey = QStringLiteral("cdnModel");
const QString kWebinarLiveDetailKey = QStringLiteral("webinarLiveDetail");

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
    m_credentials = new CredentialStore(CredentialStore::defaultServiceName(), this);
}

// ---- tokens -------------------------------------------------------------------------------------------------------

void PZSingleton::loadStoredTokens(std::function<void()> done)
{
    m_credentials->load({kAccessTokenKey, kRefreshTokenKey}, [this, done] {
        migrateLegacyToken(kAccessTokenKey);
        migrateLegacyToken(kRefreshTokenKey);
        if (done)
            done();
    });
}

void PZSingleton::migrateLegacyToken(const QString &key)
{
    // Earlier installations kept the tokens in the user defaults under the same keys. Such a token moves to the
    // credential store; the plaintext copy is removed once the store holds it (without a working store it stays
    // where it was, so the user is not signed out, and is read into memory only).
    UserDefaults &defaults = UserDefaults::standard();
    if (m_credentials->contains(key) || !defaults.contains(key))
        return;
    m_credentials->write(key, defaults.string(key), [key](bool stored) {
        if (stored) {
            UserDefaults::standard().remove(key);
            UserDefaults::standard().sync();
        }
    });
}

QString PZSingleton::getAccesstoken() const
{
    return m_credentials->value(kAccessTokenKey).value_or(QString());
}

QString PZSingleton::getRefreshtoken() const
{
    return m_credentials->value(kRefreshTokenKey).value_or(QString());
}

void PZSingleton::setAccesstoken(const QString &token)
{
    m_credentials->write(kAccessTokenKey, token);
    // A new value supersedes any plaintext copy of an earlier installation, which must not come back next run.
    if (UserDefaults::standard().contains(kAccessTokenKey))
        UserDefaults::standard().remove(kAccessTokenKey);
}

void PZSingleton::setRefreshtoken(const QString &token)
{
    m_credentials->write(kRefreshTokenKey, token);
    if (UserDefaults::standard().contains(kRefreshTokenKey))
        UserDefaults::standard().remove(kRefreshTokenKey);
}

// ---- fields -------------------------------------------------------------------------------------------------------

void PZSingleton::setUsermodel(std::optional<UserModel> user)
{
    m_usermodel = std::move(user);
}

void PZSingleton::setLiveInfo(std::optional<LiveDetailModel> detail)
{
    m_liveInfo = std::move(detail);
    m_isCompere = m_usermodel && checkUserIsCompereWithID(m_usermodel->user_id);
}

// ---- CDN signing --------------------------------------------------------------------------------------------------

QString PZSingleton::getCDNURLWithURL(const QString &path)
{
    if (!m_cdnModel || m_cdnModel->cdn_url.isEmpty()) {
        reloadCdnModel();
        return {};
    }
    // The path is used unchanged: one that starts with "/" gives "//" in both the digest input and the URL.
    const QString digest = PZTools::md5(m_cdnModel->cdn_key + m_cdnModel->cdn_time + QLatin1Char('/') + path);
    return m_cdnModel->cdn_url + QLatin1Char('/') + m_cdnModel->cdn_time + QLatin1Char('/') + digest
           + QLatin1Char('/') + path;
}

void PZSingleton::reloadCdnModel()
{
    // At most once per run. The user default is only read: the signing key is never written outside memory.
    if (m_cdnReloaded)
        return;
    m_cdnReloaded = true;
    CDNModel model;
    const QVariantMap stored = UserDefaults::standard().value(kCdnModelKey).toMap();
    model.cdn_url = stored.value(QStringLiteral("cdn_url")).toString();
    model.cdn_key = stored.value(QStringLiteral("cdn_key")).toString();
    model.cdn_time = stored.value(QStringLiteral("cdn_time")).toString();
    m_cdnModel = std::move(model);
}

// ---- alerts -------------------------------------------------------------------------------------------------------

AlertSheet PZSingleton::alertWithContent(const QString &content)
{
    AlertSheet sheet;
    sheet.message = QStringLiteral("提示");
    sheet.informative = content;
    return sheet;
}

void PZSingleton::showAlertWithContent(const QString &content, std::function<void()> answered)
{
    AlertPresenter *presenter = getInstance()->alertPresenter();
    if (!presenter) {
        qWarning().noquote() << QStringLiteral("alert: %1").arg(content);
        if (answered)
            answered();
        return;
    }
    presenter->present(alertWithContent(content), nullptr, [answered = std::move(answered)](int) {
        if (answered)
            answered();
    });
}

void PZSingleton::showAlertWithContent(const QString &content, QObject *window, std::function<void()> answered)
{
    AlertPresenter *presenter = getInstance()->alertPresenter();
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
    auto answer = [callback = std::move(callback)](bool granted) {
        if (callback)
            callback(granted);
    };
    MediaPermissions &permissions = mediaPermissions();
    switch (permissions.authorizationStatus(device)) {
    case MediaPermissions::Status::Restricted:
    case MediaPermissions::Status::Denied:
        showAlertWithContent(camera ? QStringLiteral("您没有相机使用权限,请到 系统偏好设置->安全与隐私->隐私 中开启权限。")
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
    permissions.requestAccess(device, [self, camera, answer](bool granted) {
        if (!self)
            return;
        QMetaObject::invokeMethod(self, [answer, granted] { answer(granted); }, Qt::QueuedConnection);
        if (!granted) {
            const QString text = camera ? QStringLiteral("没有相机权限无法参与直播") : QStringLiteral("没有麦克风权限无法参与直播");
            QMetaObject::invokeMethod(self, [text] { showAlertWithContent(text); }, Qt::QueuedConnection);
        }
    });
}

// ---- roles --------------------------------------------------------------------------------------------------------

bool PZSingleton::checkUserIsHostWithID(const QString &id) const
{
    return m_liveInfo && !m_liveInfo->zhubo.isEmpty() && MemberId::same(id, m_liveInfo->zhubo.first()._id);
}

bool PZSingleton::checkUserIsCompereWithID(const QString &id) const
{
    if (!m_liveInfo)
        return false;
    return std::any_of(m_liveInfo->zhuchiren.cbegin(), m_liveInfo->zhuchiren.cend(),
                       [&](const LecturerModel &c) { return MemberId::same(id, c._id); });
}

bool PZSingleton::isSpeakerWithModel(const VLMOnlineUserModel &member) const
{
    if (!m_liveInfo)
        return false;
    return std::any_of(m_liveInfo->speak.cbegin(), m_liveInfo->speak.cend(),
                       [&](const LecturerModel &s) { return MemberId::same(s.uasid, member.uasid); });
}

bool PZSingleton::adminIsHavemic() const
{
    const auto *console = dynamic_cast<const LiveConsole *>(m_mainVideoViewVC.data());
    if (!console)
        return false;
    const std::optional<QList<VLMOnlineUserModel>> members = console->onlineMembers();
    if (!members)
        return false;
    // "1" marks an administrator; any other value (including "0") does not.
    return std::any_of(members->cbegin(), members->cend(), [](const VLMOnlineUserModel &m) {
        return m.is_admin == QLatin1String("1") && m.interactStatus == VLMOnlineUserModel::OnStage;
    });
}

// ---- meeting-number detail ------------------------------------------------------------------------------------------

void PZSingleton::setWebinarLiveDetailWith(const std::optional<QJsonObject> &detail)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (detail)
        defaults.setValue(kWebinarLiveDetailKey, PZTools::dataTOjsonString(*detail));
    else
        defaults.remove(kWebinarLiveDetailKey);
}

std::optional<QJsonObject> PZSingleton::getWebinarLiveDetail() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.contains(kWebinarLiveDetailKey))
        return std::nullopt;
    const QJsonValue value = PZTools::jsonStringToNSDictionary(defaults.string(kWebinarLiveDetailKey));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// ---- helpers ------------------------------------------------------------------------------------------------------

std::optional<QJsonObject> PZSingleton::josnStringToDictionary(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    const QJsonValue value = PZTools::jsonStringToNSDictionary(text);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonObject> PZSingleton::josnStringToDictionary(const QJsonObject &dictionary)
{
    return josnStringToDictionary(PZTools::dataTOjsonString(dictionary));
}

QSizeF PZSingleton::sizeWithText(const QString &text, const QFont &font, const QSizeF &maxSize)
{
    if (text.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(QPointF(0, 0), maxSize), Qt::TextWordWrap, text);
    return bounds.size().boundedTo(maxSize);
}
