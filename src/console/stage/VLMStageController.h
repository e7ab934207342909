// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The stage handshake on this client: the inviter's channel-limit check, the invited member's sheet and answer, the
// inviter's handling of the answer, the withdrawal, the end of a member's stage time and the host's microphone and
// camera commands. The room hub hands it only peer commands whose sender it has checked. Stage states are kept in the
// console's member model; the going on and off stage is the video wall's. Sheets go on the wall's window and are
// not shown while there is no wall. Main thread only.

#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;
class VLMLiveDisplayViewController;
class VLMOnlineUserListModel;
class VLMSocketManage;

// How the handshake's sheets are shown.
class VLMStageSheets {
public:
    virtual ~VLMStageSheets();
    // The invitation ("提示", the text, "接受" = 0 and "拒绝" = 1) on the window; `answered` runs at most once.
    virtual void presentInvitation(const QString &text, QWidget *window, std::function<void(int button)> answered) = 0;
    // Ends the open invitation without an answer; nothing when none is open.
    virtual void endInvitation() = 0;
    // A sheet "提示" with the text and "确定" on the window.
    virtual void showAlert(const QString &text, QWidget *window) = 0;
};

// Message boxes; the plain alerts go through the session's alert presenter.
class VLMMessageBoxStageSheets : public VLMStageSheets {
public:
    void presentInvitation(const QString &text, QWidget *window, std::function<void(int button)> answered) override;
    void endInvitation() override;
    void showAlert(const QString &text, QWidget *window) override;

private:
    QPointer<QMessageBox> m_invitation;
};

class VLMStageController : public QObject, public VLMStageReceiver {
    Q_OBJECT
public:
    using WallProvider = std::function<VLMLiveDisplayViewController *()>;

    // `hub` is the room hub of the console's live; it, the live and the session outlive the controller.
    VLMStageController(VLMOnlineUserListModel *members, VLMSocketManage &hub, WallProvider wall, LiveContext &live,
                       UserSession &session, QObject *parent = nullptr);
    ~VLMStageController() override;

    void setSheets(std::unique_ptr<VLMStageSheets> sheets);
    [[nodiscard]] VLMStageSheets *sheets() const { return m_sheets.get(); }

    // ---- VLMStageReceiver ----
    void inviteUpToVideoWithUserID(const QString &uasid) override;
    void peerCommandWith(RoomMessage command, const QString &fromId, const QString &msg) override;

signals:
    // The host muted the local microphone (cloud path): the bottom bar shows it off.
    void microphoneClosedByHost();
    // The host turned the local microphone on again (cloud path): the bottom bar shows it on.
    void microphoneOpenedByHost();
    // The host turned the local camera off, or on again (cloud path): the bottom bar follows.
    void cameraClosedByHost();
    void cameraOpenedByHost();
    // The local user's stage time was ended by the host: the side menu refreshes.
    void menuUpdateRequested();

private:
    // A stage invitation as this member was asked it.
    struct Invitation {
        QString inviter;
        QString text;
    };

    [[nodiscard]] QWidget *wallWindow() const;
    [[nodiscard]] bool cloudPath() const;
    [[nodiscard]] QString ownId() const;
    // The sender's text made here from the sender's nickname in the member list; the received text (shown as plain
    // text) only when the sender is not listed.
    [[nodiscard]] QString textFrom(const QString &fromId, const QString &format, const QString &received) const;
    void presentInvitation(const Invitation &invitation);
    void answerInvitation(const Invitation &invitation, int button);
    void declineInvitation(const QString &inviter);
    // Accepted while the room rejoins: the answer cannot reach the inviter now, and the stage may change meanwhile.
    void askAgainAfterRejoin(const Invitation &invitation);
    void roomRejoined();
    void ownStatus(int status);

    VLMOnlineUserListModel *m_members = nullptr;
    VLMSocketManage &m_hub;
    WallProvider m_wall;
    LiveContext &m_live;
    UserSession &m_session;
    std::unique_ptr<VLMStageSheets> m_sheets;
    // Bumped whenever the invitation sheet is ended or replaced: an answer of an older sheet does nothing.
    quint64 m_invitation = 0;
    // The invitation whose sheet is open.
    std::optional<Invitation> m_openInvitation;
    // The invitation accepted while the room was rejoining, asked again once the room has answered the rejoin.
    std::optional<Invitation> m_askAgain;
};
