// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "session/SessionSteps.h"

#include "net/ProvisionalApi.h"
#include "session/PZSingleton.h"

#include <QDebug>

namespace SessionSteps {

void runPostLoginSteps(QObject *owner, std::function<void(const QString &error)> done)
{
    ProvisionalApi::post(owner, QStringLiteral("/api/v1/userview"), {}, [done](const ApiResult &r) {
        if (r.failed) {
            done(r.errorText);
            return;
        }
        if (auto user = JsonModel::fromJson<UserModel>(r.data()))
            PZSingleton::getInstance()->setUsermodel(*user);
        done(QString());
    });
}

void reportDevice(QObject *owner)
{
    ProvisionalApi::post(owner, QStringLiteral("/api/v1/devices"), {{QStringLiteral("pushservice"), 0}},
                         [](const ApiResult &r) {
                             if (r.failed)
                                 qInfo().noquote() << QStringLiteral("设备信息上报失败：%1").arg(r.errorText);
                             else
                                 qInfo().noquote() << QStringLiteral("设备信息上报成功");
                         });
}

void refreshTokens(QObject *owner, const QString &refreshToken, std::function<void(bool ok)> done)
{
    ProvisionalApi::post(owner, QStringLiteral("/api/v1/refreshtoken"),
                         {{QStringLiteral("user_refresh_token"), refreshToken}}, [done](const ApiResult &r) {
                             const QString access = r.data().value(QStringLiteral("user_access_token")).toString();
                             const QString refresh = r.data().value(QStringLiteral("user_refresh_token")).toString();
                             if (r.failed || access.isEmpty()) {
                                 done(false);
                                 return;
                             }
                             PZSingleton::getInstance()->setAccesstoken(access);
                             PZSingleton::getInstance()->setRefreshtoken(refresh);
                             done(true);
                         });
}

} // namespace SessionSteps
