// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/start/ConsoleStartSequence.h"

#include "console/data/VLMAVSigDataEngine.h"
#include "console/data/VLMLiveDetailDataEngine.h"
#include "platform/av/LegacyAvStack.h"
#include "platform/av/MediaRoomSession.h"

#include "core/models/JsonModel.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <climits>

ConsoleStartHost::~ConsoleStartHost() = default;

namespace {

const QString kLoading = QStringLiteral("加载中");
// The older stack's channel mode and log level, passed through as the account reply asks.
constexpr int kIliveChannelMode = 1;
constexpr int kQuietLogLevel = 0;
// A renewal that failed is tried again, at the soonest after this long.
constexpr qint64 kRenewalRetryMs = 5000;

QString stepName(ConsoleStartSequence::Step step)
{
    switch (step) {
    case ConsoleStartSequence::Step::Detail:
        return QStringLiteral("获取直播信息");
    case ConsoleStartSequence::Step::Signature:
        return QStringLiteral("获取音视频签名");
    case ConsoleStartSequence::Step::Account:
        return QStringLiteral("初始化音视频");
    case ConsoleStartSequence::Step::Login:
        return QStringLiteral("登录音视频");
    default:
        return QStringLiteral("进入直播");
    }
}

QJsonObject replyData(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject();
}

QString userIdOf(const UserSession &session)
{
    return session.usermodel() ? session.usermodel()->user_id : QString();
}

QString dataText(const QJsonObject &data, const char *key)
{
    QString text;
    return JsonModel::read(data.value(QLatin1String(key)), text) ? text : QString();
}

} // namespace

ConsoleStartSequence::ConsoleStartSequence(ConsoleStartHost &host, LiveContext &live, UserSession &session,
                                           av::LegacyAvStack *legacy, QObject *parent)
    : QObject(parent), m_host(host), m_live(live), m_session(session), m_legacy(legacy)
{
    m_renewal.setSingleShot(true);
    connect(&m_renewal, &QTimer::timeout, this, &ConsoleStartSequence::renewSignature);
}

QString ConsoleStartSequence::stepFailure(const QString &step, int code, const QString &message)
{
    return QStringLiteral("%1失败（%2）：%3").arg(step, QString::number(code), message);
}

void ConsoleStartSequence::setStep(Step step)
{
    m_step = step;
    emit stepChanged(step);
}

void ConsoleStartSequence::fail(const QString &text)
{
    m_failure = text;
    m_renewal.stop();
    setStep(Step::Failed);
    m_host.dismissProgress();
    m_host.showAlert(text);
}

QString ConsoleStartSequence::liveID() const
{
    return m_live.currentLiveID();
}

void ConsoleStartSequence::start(const QString &liveID)
{
    m_live.setCurrentLiveID(liveID);
    if (!liveID.isEmpty())
        getVideoInfo();
}

void ConsoleStartSequence::getVideoInfo()
{
    setStep(Step::Detail);
    m_host.showProgress(kLoading);
    VLMLiveDetailDataEngine::liveID(
        this, m_live.currentLiveID(), [this](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                fail(stepFailure(stepName(Step::Detail), error->code, error->description));
                return;
            }
            QString readError;
            auto detail = JsonModel::fromJson<LiveDetailModel>(replyData(reply), &readError);
            const auto &user = m_session.usermodel();
            m_live.setLiveInfo(detail, user ? std::optional<QString>(user->user_id) : std::nullopt);
            if (!detail) {
                fail(QStringLiteral("%1失败：%2").arg(stepName(Step::Detail), readError));
                return;
            }
            m_host.setWindowTitle(detail->video.title);
            getavSing();
        });
}

void ConsoleStartSequence::getavSing()
{
    setStep(Step::Signature);
    m_host.showProgress(kLoading);
    const QString userId = userIdOf(m_session);
    // The signature is the user's: without a known user nothing is asked.
    if (userId.isEmpty()) {
        fail(QStringLiteral("%1失败：%2").arg(stepName(Step::Signature), QStringLiteral("用户信息未加载")));
        return;
    }
    const auto &detail = m_live.liveInfo();
    const bool cloud = detail && detail->setupview.usesCloudPath();
    VLMAVSigDataEngine::control(
        this, userId, detail ? detail->video.room_id : QString(), cloud,
        [this, cloud](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            const QString name = stepName(Step::Signature);
            if (error) {
                fail(stepFailure(name, error->code, error->description));
                return;
            }
            const QJsonObject data = replyData(reply);
            const QString sig = dataText(data, "sig");
            const QString privMap = dataText(data, "privMapEncrypt");
            // Without a signature (or, on the cloud path, the room privilege) nothing later can enter the room.
            if (sig.isEmpty() || (cloud && privMap.isEmpty())) {
                fail(QStringLiteral("%1失败：%2").arg(name, QStringLiteral("签名无效")));
                return;
            }
            // The media server gets the signature: only over TLS, or in the clear to this machine.
            const QString server = dataText(data, "server");
            const QUrl serverUrl(server);
            if (!server.isEmpty()
                && !(serverUrl.isValid() && !serverUrl.host().isEmpty()
                     && (serverUrl.scheme() == QLatin1String("wss")
                         || (serverUrl.scheme() == QLatin1String("ws")
                             && AppSettings::isLoopbackHost(serverUrl.host()))))) {
                fail(QStringLiteral("%1失败：%2").arg(name, QStringLiteral("音视频服务器地址无效")));
                return;
            }
            m_live.setAvSig(sig);
            scheduleSignatureRenewal(sig, 0);
            if (!server.isEmpty()) {
                m_mediaServer = serverUrl;
                emit mediaServerReceived(serverUrl);
            }
            if (cloud) {
                m_live.setPrivMapEncrypt(privMap);
                // The overlay stays until the video wall has entered the audio/video room.
                liveStart();
            } else if (m_session.isInitLiveSDK()) {
                avLogin();
            } else {
                initSDK();
            }
        });
}

void ConsoleStartSequence::scheduleSignatureRenewal(const QString &sig, qint64 earliestMs)
{
    const qint64 expiry = av::signatureExpiry(sig);
    if (!expiry) {
        m_renewal.stop();
        return;
    }
    const qint64 remainingMs = (expiry - QDateTime::currentSecsSinceEpoch()) * 1000;
    m_renewal.start(int(std::clamp<qint64>(remainingMs / 2, std::max<qint64>(earliestMs, 1000), INT_MAX)));
}

void ConsoleStartSequence::renewSignature()
{
    const QString userId = userIdOf(m_session);
    const auto &detail = m_live.liveInfo();
    if (userId.isEmpty() || !detail)
        return;
    const bool cloud = detail->setupview.usesCloudPath();
    VLMAVSigDataEngine::control(this, userId, detail->video.room_id, cloud,
                                [this, cloud](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
                                    const QJsonObject data = replyData(reply);
                                    const QString sig = error ? QString() : dataText(data, "sig");
                                    const QString privMap = dataText(data, "privMapEncrypt");
                                    if (sig.isEmpty() || (cloud && privMap.isEmpty())) {
                                        qWarning() << "the audio/video signature was not renewed:"
                                                   << (error ? error->code : 0);
                                        scheduleSignatureRenewal(m_live.avSig(), kRenewalRetryMs);
                                        return;
                                    }
                                    m_live.setAvSig(sig);
                                    if (cloud)
                                        m_live.setPrivMapEncrypt(privMap);
                                    scheduleSignatureRenewal(sig, 0);
                                    emit signatureRenewed(sig);
                                });
}

void ConsoleStartSequence::initSDK()
{
    setStep(Step::Account);
    const QString name = stepName(Step::Account);
    if (!m_legacy) {
        fail(QStringLiteral("%1失败：%2").arg(name, QStringLiteral("音视频组件不可用")));
        return;
    }
    VLMIliveaccountDataEngine::iliveaccountControl(
        this, [this, name](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            if (error) {
                fail(stepFailure(name, error->code, error->description));
                return;
            }
            const QJsonObject data = replyData(reply);
            bool ok = false;
            const int appId = dataText(data, "sdkappid").toInt(&ok);
            if (!ok || appId <= 0) {
                fail(QStringLiteral("%1失败：%2").arg(name, QStringLiteral("应用编号无效")));
                return;
            }
            if (dataText(data, "type") == QLatin1String("ilive"))
                m_legacy->setChannelMode(kIliveChannelMode, QString());
            QPointer<ConsoleStartSequence> self(this);
            m_legacy->initSdk(appId, [self, name](int code) {
                if (!self)
                    return;
                if (code != 0) {
                    self->fail(stepFailure(name, code, QStringLiteral("初始化未完成")));
                    return;
                }
                self->m_session.setIsInitLiveSDK(true);
                self->avLogin();
                self->m_legacy->setLogLevel(kQuietLogLevel);
                self->m_legacy->setMessagingLogLevel(kQuietLogLevel);
            });
        });
}

void ConsoleStartSequence::avLogin()
{
    setStep(Step::Login);
    if (!m_legacy) {
        fail(QStringLiteral("%1失败：%2").arg(stepName(Step::Login), QStringLiteral("音视频组件不可用")));
        return;
    }
    // Whether the log-out succeeds or not, the log-in follows.
    QPointer<ConsoleStartSequence> self(this);
    m_legacy->logout(
        [self] {
            if (self)
                self->avLogin_2();
        },
        [self](const QString &, int, const QString &) {
            if (self)
                self->avLogin_2();
        });
}

void ConsoleStartSequence::avLogin_2()
{
    QPointer<ConsoleStartSequence> self(this);
    m_legacy->login(
        userIdOf(m_session), m_live.avSig(),
        [self] {
            if (!self)
                return;
            self->m_host.dismissProgress();
            self->liveStart();
        },
        [self](const QString &, int code, const QString &message) {
            if (self)
                self->fail(stepFailure(stepName(Step::Login), code, message));
        });
}

void ConsoleStartSequence::liveStart()
{
    setStep(Step::Roles);
    m_host.becomeHubDelegate();
    const auto &detail = m_live.liveInfo();
    m_roles = detail ? ConsoleRoles::resolve(*detail, userIdOf(m_session)) : ConsoleRoles();
    // The room hub reads these flags. The speaker flag is kept until a console closes.
    m_live.setIsCompere(m_roles.compere);
    m_live.setSelfIsHost(m_roles.host);
    if (m_roles.speaker)
        m_live.setIsSpeaker(true);
    checkDevices();
}

void ConsoleStartSequence::checkDevices()
{
    setStep(Step::Devices);
    QPointer<ConsoleStartSequence> self(this);
    if (!m_live.selfIsHost()) {
        QTimer::singleShot(0, this, [this] { buildPanels(); });
        return;
    }
    // The camera and microphone questions are the application's service.
    PZSingleton::getInstance()->checkPermissionWith([self](bool granted) {
        // The answer may come from another thread: go back to the console's.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, granted] {
                if (!self)
                    return;
                if (granted) {
                    self->buildPanels();
                } else {
                    self->setStep(Step::Closed);
                    self->m_host.closeLive();
                }
            },
            Qt::QueuedConnection);
    });
}

void ConsoleStartSequence::buildPanels()
{
    setStep(Step::Panels);
    m_host.initMenuViewController();
    m_host.initChatViewController();
    setStep(Step::Connecting);
    m_host.connectRoom();
}
