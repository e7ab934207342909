// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The log-out: nothing is sent to the server, the session is only forgotten on this machine.
#include "app/AppRoot.h"

#include "catalog/home/VLMLiveListTwoWindowController.h"
#include "console/VLMMainWindowController.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

#include <memory>

void AppRoot::closeMyLivesWindow()
{
    if (QWidget *myLives = m_myLivesWindow) {
        m_myLivesWindow = nullptr;
        myLives->hide();
        myLives->deleteLater();
    }
}

void AppRoot::closeHomeWindow()
{
    closeMyLivesWindow();
    if (m_homeWindow) {
        m_homeWindow->hide();
        m_homeWindow->deleteLater();
        m_homeWindow = nullptr;
    }
}

void AppRoot::logOut()
{
    closeMyLivesWindow();
    QPointer<AppRoot> self(this);
    closeLiveWindows([self] {
        if (self)
            self->forgetSession();
    });
}

void AppRoot::closeLiveWindows(std::function<void()> then)
{
    PZSingleton *session = &m_entry;
    if (!session->mainVideoViewVC()) {
        closeOtherLiveWindows({}, std::move(then));
        return;
    }
    const AlertSheet sheet = AlertSheet::confirmation(QStringLiteral("您确定要退出直播?"));
    QPointer<AppRoot> self(this);
    const auto answered = [self, session, then = std::move(then)](int button) {
        if (!self || button != 1)
            return;
        const QPointer<QObject> console(session->mainWindowC());
        self->closeLiveConsole([self, session, console, then] {
            session->setCurrentLiveID(QString());
            session->setMainWindowC(nullptr);
            if (self)
                self->closeOtherLiveWindows({console}, then);
        });
    };
    if (AlertPresenter *presenter = session->alertPresenter())
        presenter->present(sheet, session->mainWindowC(), answered);
    else
        m_alerts.present(sheet, session->mainWindowC(), answered);
}

namespace {

// Runs `then` once every window of the list is gone (at once when none is left). A closed window goes with the next
// turn of the event loop, and with it the requests it still had on their way: none of their answers can then write
// into the session after it was forgotten. A window that does not go within the bound does not hold the log-out up.
void whenGone(const QList<QPointer<QObject>> &windows, QObject *context, std::function<void()> then)
{
    auto left = std::make_shared<int>(0);
    auto run = std::make_shared<std::function<void()>>(std::move(then));
    const auto once = [run] {
        if (*run)
            std::exchange(*run, {})();
    };
    for (const QPointer<QObject> &window : windows) {
        if (!window)
            continue;
        ++*left;
        QObject::connect(window, &QObject::destroyed, context, [left, once] {
            if (--*left == 0)
                once();
        });
    }
    if (*left == 0) {
        once();
        return;
    }
    QTimer::singleShot(AppRoot::kLogoutWindowWaitMs, context, once);
}

} // namespace

void AppRoot::closeOtherLiveWindows(QList<QPointer<QObject>> closing, std::function<void()> then)
{
    PZSingleton *session = &m_entry;
    // None of the windows of a live may outlive the session they show.
    closing << session->liveHistoryWindowVC() << session->liveAnswerWindowVC();
    closeRecordingViewer({});
    VLMLiveAnswerWindowController *quiz = m_launchUi.quizWindow();
    if (quiz && session->liveAnswerVC() == quiz->contentViewController())
        quiz->contentViewController()->closeLive();
    whenGone(closing, this, std::move(then));
}

void AppRoot::forgetSession()
{
    showLoginWindow();
    m_session.setAccesstoken(QString());
    m_session.setRefreshtoken(QString());
    UserDefaults::standard().setValue(QStringLiteral("user_id"), QString());
    m_session.setUsermodel(std::nullopt);
    m_session.setLaunchToLiveID(QString());
    m_session.setCdnModel(std::nullopt);
    m_entry.setLiveInfo(std::nullopt);
    m_entry.setAvSig(QString());
    closeHomeWindow();
}
