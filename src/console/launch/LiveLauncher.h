// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The launch operation: the one way a live opens (the lists, the company page, web links, a typed number). It keeps
// one live window at a time, asks the server about the live where the rules need it, passes the live's access gate
// (password entry and sign-up) and opens the live console, the live-quiz window or the recording viewer through
// its window host. A second launch is not started while one is still waiting for a reply or a password, so two
// windows never open.
//
// Free of widgets: what it shows and opens goes through LiveLaunchUi, which the application implements with its
// windows. Everything runs on the main thread.

#include "console/launch/LiveLaunchRules.h"

#include "core/models/ReplyModels.h"
#include "core/models/VLMLiveListCellModel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class LiveLaunchUi {
public:
    virtual ~LiveLaunchUi();

    // The open live window, as an object of the session's window fields.
    virtual void bringToFront(QObject *window) = 0;
    // The modal alert "提示" with the text.
    virtual void showAlert(const QString &text) = 0;
    // Over the controller's view (the launch's own window when there is no controller): the progress overlay, its
    // removal, and the error overlay that goes away after 2 s.
    virtual void showProgress(QObject *controller, const QString &text) = 0;
    virtual void dismissProgress() = 0;
    virtual void showError(QObject *controller, const QString &text) = 0;
    // The password entry over the controller's view. `entered` runs once, with the typed (never empty) password,
    // or with nothing when the entry is closed without one.
    virtual void askPassword(QObject *controller, std::function<void(std::optional<QString>)> entered) = 0;

    // The openers; each stores its window in the session and shows it.
    virtual void openConsole(const QString &liveId, const QString &title) = 0;
    virtual void openQuiz(const QString &liveId, const QString &title) = 0;
    virtual void openRecording(const LiveDetailModel &detail) = 0;
};

class LiveLauncher : public QObject {
    Q_OBJECT
public:
    explicit LiveLauncher(LiveLaunchUi &ui, QObject *parent = nullptr);

    void launchLiveWithID(const QString &liveId, const QString &title, QObject *controller);
    void launchLiveWithLive(const VLMLiveListCellModel &entry, QObject *controller);
    void launchHistoryLiveWithID(const QString &liveId, const QString &title, QObject *controller);

    // The access gate for a list entry: answers whether the user may enter the live.
    using Answer = std::function<void(bool yes)>;
    void checkLiveIsSignWith(const VLMLiveListCellModel &entry, QObject *controller, Answer answer);
    // The gate after a code-208 reply. `answer` gets (yes, "") after a sign-up; (no, "") after a refused one, whose
    // message is shown over the controller. A closed password entry ends the launch without an answer.
    using SignAnswer = std::function<void(bool yes, const QString &message)>;
    void signWithLive_id(const QString &liveId, const QString &accessType, QObject *controller, SignAnswer answer);
    // Signs the user up: (no, the error's description) or (yes, "").
    void singWithLive(const QString &liveId, const std::optional<QString> &password, QObject *controller,
                      SignAnswer answer);

    // A launch is waiting for a reply or a password.
    [[nodiscard]] bool isPending() const { return m_pending != 0; }

private:
    // One window at a time: true when the launch may go on; otherwise it has been answered.
    bool passesWindowCheck(const QString &liveId);
    // Starts a launch; false (and the request is dropped) while another is pending.
    bool begin(QObject *controller);
    void finish(quint64 launch);
    void open(LiveLaunchRules::Decision::Kind kind, const QString &liveId, const QString &title);
    void historyLaunch(const QString &liveId, const QString &title, QObject *controller, int signUpsLeft);
    // The gates' inner forms: `outcome` also hears of a closed password entry.
    enum class Outcome { Yes, No, Cancelled };
    using OutcomeBlock = std::function<void(Outcome)>;
    void entryGate(const VLMLiveListCellModel &entry, QObject *controller, OutcomeBlock outcome);
    void replyGate(const QString &liveId, const QString &accessType, QObject *controller, OutcomeBlock outcome);
    void signUp(const QString &liveId, bool askPassword, QObject *controller, OutcomeBlock outcome);

    LiveLaunchUi &m_ui;
    quint64 m_pending = 0; // the pending launch, 0 for none
    quint64 m_lastLaunch = 0;
    QMetaObject::Connection m_controllerGone;
};
