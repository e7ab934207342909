// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The launch operation's windows: the overlays and the password entry over the calling screen (the home window
// when a launch has none, as a web link), the alerts, and the openers of the live console, the live-quiz window
// and the recording viewer, each stored in the session, shown in front and centred.

#include "console/VLMConsolePanels.h"
#include "console/launch/LiveLauncher.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace av {
class MediaEngine;
}
class QWidget;
class UserSession;
class VLMLiveAnswerWindowController;
class VLMLiveHistoryWindowController;
class VLMMainWindowController;

class AppLaunchUi : public LiveLaunchUi {
public:
    // `fallbackView`: where the overlays and the password entry go when the launch has no calling screen.
    // `consolePanels`: given to every live console it opens, with `session` (the signed-in user's).
    AppLaunchUi(UserSession &session, std::function<QWidget *()> fallbackView, VLMConsolePanels consolePanels);
    ~AppLaunchUi() override;

    void bringToFront(QObject *window) override;
    void showAlert(const QString &text) override;
    void showProgress(QObject *controller, const QString &text) override;
    void dismissProgress() override;
    void showError(QObject *controller, const QString &text) override;
    void askPassword(QObject *controller, std::function<void(std::optional<QString>)> entered) override;
    void openConsole(const QString &liveId, const QString &title) override;
    void openQuiz(const QString &liveId, const QString &title) override;
    void openRecording(const LiveDetailModel &detail) override;

    // The windows it opened, while they are open.
    [[nodiscard]] VLMMainWindowController *consoleWindow() const;
    [[nodiscard]] VLMLiveAnswerWindowController *quizWindow() const;
    [[nodiscard]] VLMLiveHistoryWindowController *recordingWindow() const;

private:
    [[nodiscard]] QWidget *viewOf(QObject *controller) const;

    // The audio/video engine of the run, loaded and made for the first console (the older stack is initialised once
    // per run); nullptr with the reason in `error` when the audio/video module cannot be loaded.
    av::MediaEngine *mediaEngine(QString *error);

    UserSession &m_session;
    std::function<QWidget *()> m_fallbackView;
    VLMConsolePanels m_consolePanels;
    std::unique_ptr<av::MediaEngine> m_media;
    QPointer<VLMMainWindowController> m_console;
    QPointer<VLMLiveAnswerWindowController> m_quiz;
    QPointer<VLMLiveHistoryWindowController> m_recording;
};
