// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/ui/login/VLMLoginCompletion.h"

#include "core/login/APPStepOne.h"
#include "core/login/VLMDeviceInfoDataEngine.h"
#include "core/session/UserSession.h"
#include "core/ui/ProgressOverlay.h"
#include "core/ui/Sheet.h"
#include "core/ui/ToastHUD.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace VLMLoginCompletion {

bool storeSession(UserSession &session, const QJsonObject &data, QObject *owner)
{
    const QJsonValue detail = data.value(QStringLiteral("user_detail"));
    const auto user = detail.isObject() ? JsonModel::fromJson<UserModel>(detail.toObject()) : std::nullopt;
    const QString access = data.value(QStringLiteral("user_access_token")).toString();
    if (!user || access.isEmpty()) {
        qWarning("login: the reply holds no usable session");
        return false;
    }
    session.setUsermodel(*user);
    session.setAccesstoken(access);
    session.setRefreshtoken(data.value(QStringLiteral("user_refresh_token")).toString());
    UserDefaults::standard().setValue(QStringLiteral("user_id"), user->user_id);
    VLMDeviceInfoDataEngine::reportDeviceInfo(owner);
    return true;
}

void finishWithPostLoginSteps(UserSession &session, QWidget *tabView, std::function<void(bool done)> done,
                              Ending ending)
{
    QPointer<ProgressOverlay> overlay(ending.spinner ? ToastHUD::showMessage(QString(), tabView) : nullptr);
    QPointer<QWidget> view(tabView);
    QPointer<UserSession> stored(&session);
    APPStepOne::create(session)->stepWithBlock([view, overlay, ending, stored, done = std::move(done)](
                                                   const std::optional<UserModel> &, const std::optional<CDNModel> &,
                                                   const QString &, const std::optional<NQAPIError> &error) {
        if (overlay)
            overlay->hideAnimated(true);
        if (error) {
            Sheet::alert(view, error->description, [done] {
                if (done)
                    done(false);
            });
            return;
        }
        if (ending.clearMeetingDetail && stored)
            stored->setWebinarLiveDetailWith(std::nullopt);
        if (done)
            done(true);
    });
}

void finishLoginTab(UserSession &session, QWidget *tab, std::function<void()> finished, std::function<void()> quit,
                    Ending ending)
{
    QPointer<QWidget> alive(tab);
    finishWithPostLoginSteps(
        session, tab,
        [alive, finished = std::move(finished), quit = std::move(quit)](bool done) {
            if (!alive)
                return;
            if (done)
                finished();
            else
                quit();
        },
        ending);
}

} // namespace VLMLoginCompletion
