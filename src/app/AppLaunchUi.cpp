// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "app/AppLaunchUi.h"

#include "console/VLMMainWindowController.h"
#include "content/history/VLMLiveHistoryWindowController.h"
#include "interaction/gifts/VLMGiftPlayer.h"
#include "interaction/quiz/VLMLiveAnswerWindowController.h"

#include "catalog/widgets/VLMInputView.h"
#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/WindowPlacement.h"
#include "platform/av/AvModule.h"
#include "platform/modules/PlatformModules.h"

namespace {

void showInFront(QWidget *window)
{
    WindowPlacement::bringToFront(window);
    WindowPlacement::centre(window);
}

} // namespace

AppLaunchUi::AppLaunchUi(UserSession &session, std::function<QWidget *()> fallbackView, VLMConsolePanels consolePanels)
    : m_session(session), m_fallbackView(std::move(fallbackView)), m_consolePanels(std::move(consolePanels))
{ }

AppLaunchUi::~AppLaunchUi() = default;

VLMMainWindowController *AppLaunchUi::consoleWindow() const
{
    return m_console;
}

VLMLiveAnswerWindowController *AppLaunchUi::quizWindow() const
{
    return m_quiz;
}

VLMLiveHistoryWindowController *AppLaunchUi::recordingWindow() const
{
    return m_recording;
}

av::MediaEngine *AppLaunchUi::mediaEngine(QString *error)
{
    if (!m_media) {
        if (auto *module = platform::moduleInterface<av::Module>(QStringLiteral("av"), error))
            m_media.reset(module->createEngine());
    }
    return m_media.get();
}

QWidget *AppLaunchUi::viewOf(QObject *controller) const
{
    if (auto *view = qobject_cast<QWidget *>(controller))
        return view;
    return m_fallbackView ? m_fallbackView() : nullptr;
}

void AppLaunchUi::bringToFront(QObject *window)
{
    if (auto *w = qobject_cast<QWidget *>(window))
        WindowPlacement::bringToFront(w);
}

void AppLaunchUi::showAlert(const QString &text)
{
    PZSingleton::showAlertWithContent(text);
}

void AppLaunchUi::showProgress(QObject *controller, const QString &text)
{
    if (QWidget *view = viewOf(controller))
        HNQProgressHUD::showMessage(text, view);
}

void AppLaunchUi::dismissProgress()
{
    HNQProgressHUD::dismiss();
}

void AppLaunchUi::showError(QObject *controller, const QString &text)
{
    if (QWidget *view = viewOf(controller))
        HNQProgressHUD::showError(text, view);
}

void AppLaunchUi::askPassword(QObject *controller, std::function<void(std::optional<QString>)> entered)
{
    QWidget *view = viewOf(controller);
    if (!view) {
        entered(std::nullopt);
        return;
    }
    new VLMInputView(view, std::move(entered));
}

void AppLaunchUi::openConsole(const QString &liveId, const QString &title)
{
    QString error;
    av::MediaEngine *media = mediaEngine(&error);
    if (!media) {
        showAlert(QStringLiteral("无法进入直播：%1").arg(error));
        return;
    }
    PZSingleton *session = PZSingleton::getInstance();
    auto *window = new VLMMainWindowController(m_session, &media->legacy());
    m_console = window;
    session->setMainWindowC(window);
    new VLMGiftPlayer(window->contentViewController());
    // Both paths run on the one engine: the cloud client is the older stack's engine.
    window->contentViewController()->setCloudClient(&media->cloud());
    window->contentViewController()->setPanels(m_consolePanels);
    // The signatures are for the media server their reply names.
    QObject::connect(&window->contentViewController()->startSequence(), &ConsoleStartSequence::mediaServerReceived,
                     window, [media](const QUrl &server) { media->setRoomServer(server); });
    window->setWindowTitle(title);
    window->setLiveID(liveId);
    showInFront(window);
}

void AppLaunchUi::openQuiz(const QString &liveId, const QString &title)
{
    PZSingleton *session = PZSingleton::getInstance();
    session->setCurrentLiveID(liveId);
    // No console is open (the launcher's one-window rule): the open live is the standing one, which outlives the
    // window.
    auto *window = new VLMLiveAnswerWindowController(session->session(), session->live());
    m_quiz = window;
    session->setLiveAnswerWindowVC(window);
    window->setWindowTitle(VLMLiveAnswerWindowController::titleFor(liveId, title));
    showInFront(window);
    window->contentViewController()->viewDidLoad();
}

void AppLaunchUi::openRecording(const LiveDetailModel &detail)
{
    PZSingleton *session = PZSingleton::getInstance();
    session->setCurrentLiveID(detail.video._id);
    session->setLiveInfo(detail);
    // No console is open here either: the window keeps the standing live.
    auto *window = new VLMLiveHistoryWindowController(session->session(), session->live());
    m_recording = window;
    session->setLiveHistoryWindowVC(window);
    window->setLiveDetail(detail);
    window->setWindowTitle(detail.video.title);
    showInFront(window);
    window->contentViewController()->loadVideoAndTimeline();
}
