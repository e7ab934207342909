// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The live console's start: load the live's detail into the live's context, fetch the signature for the audio/video
// service, prepare the audio/video path that the detail names (the older stack is initialised once per run and
// logged in to on its path), work out the local user's roles, ask a host for camera and microphone, build the
// panels and open the room connection. Every failing step removes the overlay and alerts with the step's name, the
// code and the message; the window stays open without a live.
//
// The signature lasts a few hours: while the console stays in the live it fetches the next one half-way to the
// current one's end (and again later when that fails), stores it and hands it on (signatureRenewed) to the engine,
// whose later requests carry it.
//
// Free of widgets: what it shows and builds goes through ConsoleStartHost, which the console implements. Runs on
// the main thread; its requests belong to it, so a console that has gone away is never called back.

#include "console/start/ConsoleRoles.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class LiveContext;
class UserSession;

namespace av {
class LegacyAvStack;
}

class ConsoleStartHost {
public:
    virtual ~ConsoleStartHost();
    virtual void showProgress(const QString &text) = 0;
    virtual void dismissProgress() = 0;
    virtual void showAlert(const QString &text) = 0;
    virtual void setWindowTitle(const QString &title) = 0;
    // The side menu and the chat pane, each made once.
    virtual void initMenuViewController() = 0;
    virtual void initChatViewController() = 0;
    // Opens the room connection; the hub calls the console back once it is open.
    virtual void connectRoom() = 0;
    // The roles are decided: the console takes the hub's callbacks again.
    virtual void becomeHubDelegate() = 0;
    // Closes the live (the host refused the camera or the microphone).
    virtual void closeLive() = 0;
};

class ConsoleStartSequence : public QObject {
    Q_OBJECT
public:
    enum class Step {
        Idle,
        Detail, // getVideoInfo
        Signature, // getavSing
        Account, // initSDK: the older stack's account and initialisation
        Login, // avLogin, avLogin_2
        Roles, // liveStart
        Devices, // the host's camera and microphone
        Panels, // menu, chat
        Connecting, // the room connection is being opened (the end of the start)
        Failed,
        Closed, // the host refused a device: the live was closed
    };
    Q_ENUM(Step)

    // The start of the live of `live` (its id, detail, roles and signature are stored there) for the user of
    // `session`; both outlive the sequence. `legacy` is the older stack (may be null: the legacy path then fails at
    // its first step).
    ConsoleStartSequence(ConsoleStartHost &host, LiveContext &live, UserSession &session, av::LegacyAvStack *legacy,
                         QObject *parent = nullptr);

    // Stores the id in the live's context and starts with the live's detail; an empty id starts nothing.
    void start(const QString &liveID);

    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] QString liveID() const;
    [[nodiscard]] ConsoleRoles roles() const { return m_roles; }
    // The room media server the signature reply named (its signatures are for that server); empty when the reply
    // named none and the engines keep their own.
    [[nodiscard]] QUrl mediaServer() const { return m_mediaServer; }
    // The alert a failing step gave; empty while none failed.
    [[nodiscard]] QString failure() const { return m_failure; }

    // The steps, in order; each runs the next on success.
    void getVideoInfo();
    void getavSing();
    void initSDK();
    void avLogin();
    void avLogin_2();
    void liveStart();

    // The alert of a failing step: "<step>失败（<code>）：<message>".
    [[nodiscard]] static QString stepFailure(const QString &step, int code, const QString &message);

signals:
    void stepChanged(ConsoleStartSequence::Step step);
    // The signature reply named the room media server: the engines enter rooms there.
    void mediaServerReceived(const QUrl &server);
    // A new signature replaced the one that is ending (already stored in the live's context): for the engine.
    void signatureRenewed(const QString &sig);

private:
    void setStep(Step step);
    void fail(const QString &text);
    void checkDevices();
    void buildPanels();
    // The next signature is fetched half-way to the end of `sig` (not before `earliestMs`).
    void scheduleSignatureRenewal(const QString &sig, qint64 earliestMs);
    void renewSignature();

    ConsoleStartHost &m_host;
    LiveContext &m_live;
    UserSession &m_session;
    av::LegacyAvStack *m_legacy = nullptr;
    Step m_step = Step::Idle;
    ConsoleRoles m_roles;
    QString m_failure;
    QUrl m_mediaServer;
    QTimer m_renewal;
};
