// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The log-out: nothing is sent to the server, the session is only forgotten on this machine.
#include "app/AppRoot.h"

#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "console/VLMMainWindowController.h"
#include "core/session/PZSingleton.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"
#include "platform/UserDefaults.h"

#include <QPointer>

void AppRoot::logOut()
{
    PZSingleton *session = PZSingleton::getInstance();
    if (auto *myLives = qobject_cast<QWidget *>(session->liveListTwoWindowVC())) {
        session->setLiveListTwoWindowVC(nullptr);
        myLives->hide();
        myLives->deleteLater();
    }
    if (!session->mainVideoViewVC()) {
        closeLiveListWindow();
        return;
    }
    AlertSheet sheet;
    sheet.message = QStringLiteral("提示");
    sheet.informative = QStringLiteral("您确定要退出直播?");
    sheet.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
    sheet.cancelButton = 0;
    QPointer<AppRoot> self(this);
    const auto answered = [self](int button) {
        if (!self || button != 1)
            return;
        self->closeLiveConsole([self] {
            PZSingleton *session = PZSingleton::getInstance();
            session->setCurrentLiveID(QString());
            session->setMainWindowC(nullptr);
            session->setUsermodel(std::nullopt);
            if (self)
                self->closeLiveListWindow();
        });
    };
    if (AlertPresenter *presenter = session->alertPresenter())
        presenter->present(sheet, session->mainWindowC(), answered);
    else
        m_alerts.present(sheet, session->mainWindowC(), answered);
}

void AppRoot::closeLiveListWindow()
{
    PZSingleton *session = PZSingleton::getInstance();
    // The other windows of a live go first: none may outlive the session they show.
    closeRecordingViewer({});
    if (auto *quiz = qobject_cast<VLMLiveAnswerViewController *>(session->liveAnswerVC()))
        quiz->closeLive();

    showLoginWindow();
    session->setAccesstoken(QString());
    session->setRefreshtoken(QString());
    UserDefaults::standard().setValue(QStringLiteral("user_id"), QString());
    session->setUsermodel(std::nullopt);
    session->setLaunchToLiveID(QString());
    session->setCdnModel(std::nullopt);
    session->setLiveInfo(std::nullopt);
    session->setAvSig(QString());
    if (m_homeWindow) {
        m_homeWindow->hide();
        m_homeWindow->deleteLater();
        m_homeWindow = nullptr;
    }
}
