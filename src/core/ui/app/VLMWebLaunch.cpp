// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/app/VLMWebLaunch.h"

#include "core/login/APPStepOne.h"
#include "core/login/VLMRefreshtokenDataEngine.h"
#include "core/login/VLMWebLaunchLoginDataEngine.h"
#include "core/models/MemberId.h"
#include "core/session/AppWindows.h"
#include "core/session/PZSingleton.h"
#include "core/ui/login/VLMLoginWindowController.h"
#include "platform/UserDefaults.h"

#include <QPointer>

VLMWebLaunch::VLMWebLaunch(AppWindows &windows, UserSession &session, QObject *parent)
    : QObject(parent), m_windows(windows), m_session(session)
{ }

void VLMWebLaunch::handleURLEvent(const QString &link)
{
    const std::optional<VLMWebLaunchLink> parsed = VLMWebLaunchLink::parse(link);
    if (!parsed || !parsed->isLive() || !parsed->hasTokens()) {
        qInfo("url scheme: a link that opens nothing");
        return;
    }
    // Set at once, so that a start sequence still to come leaves the first window to the launch.
    m_session.setLaunchToLiveID(parsed->id);
    QPointer<VLMWebLaunch> self(this);
    m_session.loadStoredTokens([self, link = *parsed] {
        if (self)
            self->open(link);
    });
}

void VLMWebLaunch::open(const VLMWebLaunchLink &link)
{
    m_session.setLaunchToLiveID(link.id);
    if (const auto &user = m_session.usermodel()) {
        if (link.uasid.isEmpty() || MemberId::same(link.uasid, user->user_id)) {
            m_windows.launchLiveWithID(link.id, QString(), nullptr);
            return;
        }
        // The link belongs to another account: switch only when the user says so.
        AlertSheet sheet;
        sheet.icon = AlertSheet::Icon::Information;
        sheet.title = QStringLiteral("提示");
        sheet.message = QStringLiteral("该链接属于其他账号，是否切换账号？");
        sheet.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
        sheet.cancelButton = 0;
        QPointer<VLMWebLaunch> self(this);
        auto answered = [self, link](int button) {
            if (!self || button != 1)
                return;
            // No window of a live may run on under the new account's tokens: an open live closes first, through its
            // close sequence, once the user confirms it.
            self->m_windows.closeLiveWindows([self, link] {
                if (self)
                    self->webLaunchLoginWithToken(link.launch_token, link.token_expire, link.id);
            });
        };
        if (AlertPresenter *alerts = PZSingleton::getInstance()->alertPresenter())
            alerts->present(sheet, nullptr, answered);
        return;
    }
    const QString storedUser = UserDefaults::standard().string(QStringLiteral("user_id"));
    if (MemberId::same(link.uasid, storedUser) && !m_session.getRefreshtoken().isEmpty()) {
        refreshStoredSession(link.id);
        return;
    }
    webLaunchLoginWithToken(link.launch_token, link.token_expire, link.id);
}

void VLMWebLaunch::refreshStoredSession(const QString &liveId)
{
    VLMRefreshtokenDataEngine::RefreshtokenWithUser_refresh_token(m_session.getRefreshtoken(), this,
                                                                  sessionReply(liveId, false));
}

NQResponseBlock VLMWebLaunch::sessionReply(const QString &liveId, bool newUser)
{
    QPointer<VLMWebLaunch> self(this);
    return [self, liveId, newUser](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
        if (!self)
            return;
        if (error) {
            self->failed(error->description);
            return;
        }
        // Another account's session replaces the one held: the user's details are loaded again, and the windows
        // showing the account held so far go.
        if (newUser && self->m_session.usermodel()) {
            self->m_session.setUsermodel(std::nullopt);
            self->m_windows.closeHomeWindow();
        }
        // The tokens are stored before the home window opens, which uses them at once.
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        self->m_session.setAccesstoken(data.value(QStringLiteral("user_access_token")).toString());
        self->m_session.setRefreshtoken(data.value(QStringLiteral("user_refresh_token")).toString());
        self->openWithUser(liveId);
    };
}

void VLMWebLaunch::openWithUser(const QString &liveId)
{
    if (m_session.usermodel()) {
        openHomeAndLive(liveId);
        return;
    }
    QPointer<VLMWebLaunch> self(this);
    APPStepOne::create(m_session)->stepWithBlock([self, liveId](const std::optional<UserModel> &,
                                                                const std::optional<CDNModel> &, const QString &,
                                                                const std::optional<NQAPIError> &error) {
        if (!self)
            return;
        if (error) {
            self->failed(error->description);
            return;
        }
        self->openHomeAndLive(liveId);
    });
}

void VLMWebLaunch::openHomeAndLive(const QString &liveId)
{
    m_windows.showHomeWindow();
    m_windows.launchLiveWithID(liveId, QString(), nullptr);
}

void VLMWebLaunch::webLaunchLoginWithToken(const QString &launchToken, const QString &expire, const QString &liveId)
{
    m_session.setLaunchToLiveID(liveId);
    if (auto *login = qobject_cast<VLMLoginWindowController *>(m_windows.loginWindow()))
        login->closeFromProgram();
    VLMWebLaunchLoginDataEngine::control(this, launchToken, expire, sessionReply(liveId, true));
}

void VLMWebLaunch::failed(const QString &description)
{
    QPointer<VLMWebLaunch> self(this);
    PZSingleton::showAlertWithContent(description, [self] {
        if (self)
            self->m_windows.showLoginWindow();
    });
}
