// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/launch/LiveLauncher.h"

#include "console/data/VLMLiveDetailDataEngine.h"

#include "core/models/JsonModel.h"
#include "core/session/PZSingleton.h"

#include <QDebug>

using LiveLaunchRules::Decision;

// Carries a launch from a live id or list entry to an open window, through asynchronous requests
// and the UI host. A launch first passes the window check, then takes the single pending slot with
// begin, and keeps it until finish is called with the same launch number. Replies are turned into
// a decision by LiveLaunchRules; a live that needs a sign-up goes through entryGate or replyGate,
// which both end in signUp and singWithLive. The window check runs again just before a window
// opens, since the wait may have changed what is open.
LiveLaunchUi::~LiveLaunchUi() = default;

namespace {

const QString kLoading = QStringLiteral("加载中");

// Code 208 arrives as an error although the launch can go on, so callers test for it before they
// treat an error as a failure.
bool signUpNeeded(const std::optional<NQAPIError> &error)
{
    return error && error->code == LiveLaunchRules::kSignUpNeededCode;
}

// The status, push type and access type of a reply: from data.video on success, from the top of data on 208.
struct ReplyValues {
    QString liveStatus;
    QString pushType;
    QString accessType;
    QString title; // the live's name
};

// Expects the whole reply object in both cases, with "data" still inside it. Missing objects read
// as empty ones, so a reply without "video" gives empty texts, not a failure.
ReplyValues replyValues(const QJsonObject &reply, bool signUp)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonObject from = signUp ? data : data.value(QStringLiteral("video")).toObject();
    // These three may come as numbers or as text: replyText makes the number 3 into "3", the form
    // the rules compare with.
    return {LiveLaunchRules::replyText(from.value(QStringLiteral("live_status"))),
            LiveLaunchRules::replyText(from.value(QStringLiteral("pushlivetype"))),
            LiveLaunchRules::replyText(from.value(QStringLiteral("access_type"))),
            from.value(QStringLiteral("title")).toString()};
}

} // namespace

LiveLauncher::LiveLauncher(LiveLaunchUi &ui, QObject *parent) : QObject(parent), m_ui(ui)
{ }

// Has side effects when it returns false: the open window has been brought forward or the alert
// shown, so a caller just returns.
bool LiveLauncher::passesWindowCheck(const QString &liveId)
{
    PZSingleton *session = PZSingleton::getInstance();
    LiveLaunchRules::OpenWindow open = LiveLaunchRules::OpenWindow::None;
    QObject *window = nullptr;
    // The first window found wins. `window` stays null only when `open` is None, and that case
    // proceeds, so bringToFront gets a real window.
    if ((window = session->mainWindowObject()))
        open = LiveLaunchRules::OpenWindow::Console;
    else if ((window = session->liveHistoryWindowObject()))
        open = LiveLaunchRules::OpenWindow::Recording;
    else if ((window = session->liveAnswerWindowObject()))
        open = LiveLaunchRules::OpenWindow::Quiz;
    // Every opener sets the current live id with its window; the recording's and the quiz's detail carry the same.
    const auto check = LiveLaunchRules::checkOpenWindow(open, session->currentLiveID(), liveId);
    switch (check.kind) {
    case LiveLaunchRules::WindowCheck::Proceed:
        return true;
    case LiveLaunchRules::WindowCheck::BringToFront:
        m_ui.bringToFront(window);
        return false;
    case LiveLaunchRules::WindowCheck::Refuse:
        m_ui.showAlert(check.alert);
        return false;
    }
    return false;
}

// Callers run the window check before this, so a launch refused there never takes the pending
// slot. After true, each path has to reach finish, or later launches would be dropped.
bool LiveLauncher::begin(QObject *controller)
{
    if (m_pending) {
        qInfo() << "launch: another launch is still waiting; this one is dropped";
        return false;
    }
    // Numbers grow from 1, so 0 stays free to mean that nothing is pending and a late callback can
    // be told from the current launch.
    m_pending = ++m_lastLaunch;
    if (controller) {
        // The gate's requests belong to the controller: when it goes, they are cancelled and never answer.
        const quint64 launch = m_pending;
        // Without this link a controller destroyed during the gate would leave m_pending set, as
        // the gate's outcome would not run. The number is captured by value so that the slot only
        // opens for this launch.
        m_controllerGone = connect(controller, &QObject::destroyed, this, [this, launch] { finish(launch); });
    }
    return true;
}

void LiveLauncher::finish(quint64 launch)
{
    // A stale or repeated call does nothing: if launch 5 has ended and 6 is pending, finish(5)
    // leaves 6 in place. This lets the reply and the controller's destruction both call it.
    if (launch != m_pending)
        return;
    m_pending = 0;
    // The link goes with its launch; for a launch without a controller there is nothing left to
    // cut, and the call has no effect.
    disconnect(m_controllerGone);
}

// Opens Console or Quiz only; other kinds fall through without a window. Recordings need the
// loaded detail and are opened by historyLaunch.
void LiveLauncher::open(Decision::Kind kind, const QString &liveId, const QString &title)
{
    // The openers check again: a window may have opened while this launch waited.
    if (!passesWindowCheck(liveId))
        return;
    if (kind == Decision::Console)
        m_ui.openConsole(liveId, title);
    else if (kind == Decision::Quiz)
        m_ui.openQuiz(liveId, title);
}

// Asks the server first, because an id alone says nothing about the live's status or type. The
// request is owned by the launcher, not by the controller.
void LiveLauncher::launchLiveWithID(const QString &liveId, const QString &title, QObject *controller)
{
    if (!passesWindowCheck(liveId) || !begin(controller))
        return;
    // Kept by value for the callbacks, since m_pending may belong to another launch by the time
    // they run.
    const quint64 launch = m_pending;
    // The controller may be destroyed before the reply; the QPointer then reads as null instead of
    // dangling.
    QPointer<QObject> caller(controller);
    VLMLiveDetailDataEngine::liveID(
        this, liveId,
        [this, launch, liveId, title, caller](const QJsonObject &reply, const std::optional<NQAPIError> &error) {
            const bool signUp = signUpNeeded(error);
            // A 208 passes this test and is decided below; other errors end the launch with their
            // own message.
            if (error && !signUp) {
                finish(launch);
                m_ui.showAlert(error->description);
                return;
            }
            const ReplyValues values = replyValues(signUp ? error->data : reply, signUp);
            const Decision decision = LiveLaunchRules::decideByReply(signUp, values.liveStatus, values.pushType);
            // A launch by id alone names its window after the live.
            const QString windowTitle = title.isEmpty() ? values.title : title;
            switch (decision.kind) {
            case Decision::Alert:
                // The slot is freed before the alert is shown, so isPending is already false while
                // the user reads it.
                finish(launch);
                m_ui.showAlert(decision.alert);
                return;
            case Decision::Recording:
                // finish has to come first: the recording launch calls begin itself and would be
                // dropped while this one is still pending.
                finish(launch);
                launchHistoryLiveWithID(liveId, title, caller);
                return;
            case Decision::Console:
            case Decision::Quiz:
                finish(launch);
                open(decision.kind, liveId, windowTitle);
                return;
            // The slot stays taken through the password entry and the sign-up. It is freed in the
            // outcome, which also runs for Cancelled, and only Yes opens the window.
            case Decision::Gate:
                // After the sign-up the live opens at once; its window loads the detail itself.
                replyGate(liveId, values.accessType, caller,
                          [this, launch, liveId, windowTitle, opens = decision.afterGate](Outcome outcome) {
                              finish(launch);
                              if (outcome == Outcome::Yes)
                                  open(opens, liveId, windowTitle);
                          });
                return;
            }
        });
}

// The entry's own values decide here, so a request is needed only for the gate or a recording. An
// alert never takes the pending slot.
void LiveLauncher::launchLiveWithLive(const VLMLiveListCellModel &entry, QObject *controller)
{
    const QString liveId = entry.effectiveId();
    if (!passesWindowCheck(liveId))
        return;
    const Decision decision = LiveLaunchRules::decideByEntry(entry.live_status, entry.pushlivetype);
    switch (decision.kind) {
    case Decision::Alert:
        m_ui.showAlert(decision.alert);
        return;
    case Decision::Recording:
        launchHistoryLiveWithID(liveId, entry.title, controller);
        return;
    case Decision::Console:
    case Decision::Quiz:
        open(decision.kind, liveId, entry.title);
        return;
    case Decision::Gate:
        // Only the gate waits in this method; the recording branch above leaves begin to
        // historyLaunch.
        if (!begin(controller))
            return;
        // The number and title are copied into the callback because `entry` is a reference that
        // may not live until the reply comes.
        entryGate(entry, controller,
                  [this, launch = m_pending, liveId, title = entry.title, opens = decision.afterGate](Outcome o) {
                      finish(launch);
                      if (o == Outcome::Yes)
                          open(opens, liveId, title);
                  });
        return;
    }
}

void LiveLauncher::launchHistoryLiveWithID(const QString &liveId, const QString &title, QObject *controller)
{
    // One sign-up is allowed for each recording launch; historyLaunch counts it down.
    historyLaunch(liveId, title, controller, 1);
}

// Loads the detail, signs up if asked to, and then starts over to load the detail again. With
// signUpsLeft 1, a first 208 leads to the gate and a second run with 0; a second 208 then falls
// through to the error alert, so the loop ends.
void LiveLauncher::historyLaunch(const QString &liveId, const QString &title, QObject *controller, int signUpsLeft)
{
    if (!passesWindowCheck(liveId) || !begin(controller))
        return;
    const quint64 launch = m_pending;
    QPointer<QObject> caller(controller);
    VLMLiveDetailDataEngine::liveID(
        this, liveId,
        [this, launch, liveId, title, caller, signUpsLeft](const QJsonObject &reply,
                                                           const std::optional<NQAPIError> &error) {
            if (signUpNeeded(error) && signUpsLeft > 0) {
                const ReplyValues values = replyValues(error->data, true);
                replyGate(liveId, values.accessType, caller,
                          [this, launch, liveId, title, caller, signUpsLeft](Outcome outcome) {
                              // Frees the slot before the rerun, whose begin would otherwise
                              // refuse it.
                              finish(launch);
                              if (outcome == Outcome::Yes)
                                  historyLaunch(liveId, title, caller, signUpsLeft - 1);
                          });
                return;
            }
            finish(launch);
            // A server that still asks for a sign-up right after one is answered with its message, not asked again.
            if (error) {
                m_ui.showAlert(error->description);
                return;
            }
            QString readError;
            const auto detail =
                JsonModel::fromJson<LiveDetailModel>(reply.value(QStringLiteral("data")).toObject(), &readError);
            // A reply that came without an error can still fail to parse; the reason was written
            // to readError and is shown in place of the viewer.
            if (!detail) {
                m_ui.showAlert(readError);
                return;
            }
            // Another live window may have opened while the detail was loading, so the check is
            // repeated before the viewer opens.
            if (passesWindowCheck(liveId))
                m_ui.openRecording(*detail);
        });
}

// ---- access gate ------------------------------------------------------------------------------------------------

void LiveLauncher::checkLiveIsSignWith(const VLMLiveListCellModel &entry, QObject *controller, Answer answer)
{
    entryGate(entry, controller, [answer = std::move(answer)](Outcome o) {
        // A closed password entry gives no answer at all, so a caller must not wait for one; an
        // empty `answer` is allowed.
        if (o != Outcome::Cancelled && answer)
            answer(o == Outcome::Yes);
    });
}

void LiveLauncher::signWithLive_id(const QString &liveId, const QString &accessType, QObject *controller,
                                   SignAnswer answer)
{
    replyGate(liveId, accessType, controller, [answer = std::move(answer)](Outcome o) {
        // The message is always empty here because signUp has already shown the error over the
        // controller.
        if (o != Outcome::Cancelled && answer)
            answer(o == Outcome::Yes, QString());
    });
}

// Uses the detail request purely as a test of access: success means the user may enter, 208 starts
// the sign-up, and other errors are shown and answered No. The reply's content is not read.
void LiveLauncher::entryGate(const VLMLiveListCellModel &entry, QObject *controller, OutcomeBlock outcome)
{
    m_ui.showProgress(controller, kLoading);
    QPointer<QObject> caller(controller);
    const QString liveId = entry.effectiveId();
    // Read before the request, so the callback does not need the entry any more.
    const bool password = LiveLaunchRules::needsPassword(entry.access_type);
    VLMLiveDetailDataEngine::liveID(
        controller, liveId,
        [this, caller, liveId, password, outcome](const QJsonObject &, const std::optional<NQAPIError> &error) {
            // The overlay goes before the branches, since a sign-up may put up a password entry or
            // its own overlay next.
            m_ui.dismissProgress();
            if (!error) {
                outcome(Outcome::Yes);
            } else if (signUpNeeded(error)) {
                signUp(liveId, password, caller, outcome);
            } else {
                m_ui.showError(caller, error->description);
                outcome(Outcome::No);
            }
        });
}

// The server has already answered 208 here, so the gate skips the access request and goes straight
// to the sign-up.
void LiveLauncher::replyGate(const QString &liveId, const QString &accessType, QObject *controller,
                             OutcomeBlock outcome)
{
    signUp(liveId, LiveLaunchRules::needsPassword(accessType), controller, std::move(outcome));
}

void LiveLauncher::signUp(const QString &liveId, bool askPassword, QObject *controller, OutcomeBlock outcome)
{
    QPointer<QObject> caller(controller);
    // Shared by the paths with and without a password. It holds its own copy of `outcome`, because
    // the password callback needs one too for Cancelled.
    auto withPassword = [this, liveId, caller, outcome](const std::optional<QString> &password) {
        singWithLive(liveId, password, caller, [this, caller, outcome](bool yes, const QString &message) {
            if (!yes)
                m_ui.showError(caller, message);
            outcome(yes ? Outcome::Yes : Outcome::No);
        });
    };
    if (!askPassword) {
        // No value means that no password was asked for, which is kept apart from an empty one.
        withPassword(std::nullopt);
        return;
    }
    m_ui.askPassword(controller, [withPassword, outcome](std::optional<QString> password) {
        // A closed entry, or one that somehow hands over nothing, ends the launch: never a sign-up without it.
        if (!password || password->isEmpty()) {
            outcome(Outcome::Cancelled);
            return;
        }
        withPassword(password);
    });
}

// Shows only the progress overlay; reporting a failure is left to `answer`. That is called on
// success and on error alike, so it must not be an empty function.
void LiveLauncher::singWithLive(const QString &liveId, const std::optional<QString> &password, QObject *controller,
                                SignAnswer answer)
{
    m_ui.showProgress(controller, kLoading);
    VLMLiveVideoDataEngine::videosignControl(
        controller, liveId, QStringLiteral("sign"), password,
        [this, answer = std::move(answer)](const QJsonObject &, const std::optional<NQAPIError> &error) {
            m_ui.dismissProgress();
            if (error)
                answer(false, error->description);
            else
                answer(true, QString());
        });
}
