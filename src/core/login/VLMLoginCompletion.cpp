// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "login/VLMLoginCompletion.h"

#include "app/AppDelegate.h"
#include "login/APPStepOne.h"
#include "login/VLMDeviceInfoDataEngine.h"
#include "login/VLMLoginWindowController.h"
#include "session/PZSingleton.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToastHUD.h"

#include "UserDefaults.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace VLMLoginCompletion {

bool storeSession(const QJsonObject &data, QObject *owner)
{
    const QJsonValue detail = data.value(QStringLiteral("user_detail"));
    const auto user = detail.isObject() ? JsonModel::fromJson<UserModel>(detail.toObject()) : std::nullopt;
    const QString access = data.value(QStringLiteral("user_access_token")).toString();
    if (!user || access.isEmpty()) {
        qWarning("login: the reply holds no usable session");
        return false;
    }
    PZSingleton *session = PZSingleton::getInstance();
    session->setUsermodel(*user);
    session->setAccesstoken(access);
    session->setRefreshtoken(data.value(QStringLiteral("user_refresh_token")).toString());
    UserDefaults::standard().setValue(QStringLiteral("user_id"), user->user_id);
    VLMDeviceInfoDataEngine::reportDeviceInfo(owner);
    return true;
}

void finishWithPostLoginSteps(QWidget *tabView, QWidget *loginWindow)
{
    QPointer<ProgressOverlay> overlay(ToastHUD::showMessage(QString(), tabView));
    QPointer<QWidget> window(loginWindow);
    APPStepOne::create()->stepWithBlock([window, overlay](const std::optional<UserModel> &,
                                                          const std::optional<CDNModel> &, const QString &,
                                                          const std::optional<NQAPIError> &error) {
        if (overlay)
            overlay->hideAnimated(true);
        if (error) {
            auto *sheet = new QMessageBox(QMessageBox::Warning, error->description, QString(), QMessageBox::NoButton,
                                          window);
            sheet->setTextFormat(Qt::PlainText);
            sheet->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
            QObject::connect(sheet, &QMessageBox::finished, [] {
                if (AppDelegate *app = AppDelegate::shared())
                    app->terminate();
            });
            sheet->open();
            return;
        }
        PZSingleton::getInstance()->setWebinarLiveDetailWith(std::nullopt);
        if (AppDelegate *app = AppDelegate::shared())
            app->launchLiveListWindowController();
        if (auto *login = qobject_cast<VLMLoginWindowController *>(window))
            login->closeFromProgram();
    });
}

} // namespace VLMLoginCompletion
