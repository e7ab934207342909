// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/stage/VLMStageController.h"

#include "console/stage/VLMOnlineUserListModel.h"
#include "console/wall/VLMLiveDisplayViewController.h"
#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/Sheet.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QLoggingCategory>
#include <QMessageBox>

namespace {

Q_LOGGING_CATEGORY(lcStage, "velmora.console.stage")

enum InvitationButton { Accept = 0, Refuse = 1 };

const QString kInvitationEndedText = QStringLiteral("互动邀请已在房间重连期间结束，您未加入视频互动");

} // namespace

// ---- sheets -------------------------------------------------------------------------------------------------------

VLMStageSheets::~VLMStageSheets() = default;

void VLMMessageBoxStageSheets::presentInvitation(const QString &text, QWidget *window,
                                                 std::function<void(int button)> answered)
{
    endInvitation();
    AlertSheet sheet;
    sheet.title = QStringLiteral("提示");
    sheet.message = QStringLiteral("提示");
    sheet.informative = text;
    sheet.buttons = {QStringLiteral("接受"), QStringLiteral("拒绝")};
    m_invitation = Sheet::present(sheet, window, [answered = std::move(answered)](int button) {
        if (answered && button >= 0)
            answered(button);
    });
}

void VLMMessageBoxStageSheets::endInvitation()
{
    if (!m_invitation)
        return;
    QMessageBox *box = m_invitation;
    m_invitation = nullptr;
    box->disconnect(); // ended from outside: no answer
    // A message box without an escape button refuses to close, so it is taken away.
    box->hide();
    box->deleteLater();
}

void VLMMessageBoxStageSheets::showAlert(const QString &text, QWidget *window)
{
    PZSingleton::showAlertWithContent(text, window);
}

// ---- the handshake ------------------------------------------------------------------------------------------------

VLMStageController::VLMStageController(VLMOnlineUserListModel *members, VLMSocketManage &hub, WallProvider wall,
                                       LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), m_members(members), m_hub(hub), m_wall(std::move(wall)), m_live(live), m_session(session),
      m_sheets(std::make_unique<VLMMessageBoxStageSheets>())
{
    connect(&m_hub, &VLMSocketManage::roomRejoined, this, &VLMStageController::roomRejoined);
    // A member on stage whose room connection dropped is listed again when it re-joins; its picture never left the
    // audio/video room, so its tile comes back from there.
    if (m_members) {
        connect(m_members, &VLMOnlineUserListModel::memberInserted, this, [this](int row) {
            const VLMOnlineUserListModel::Entry entry = m_members->entryAt(row);
            VLMLiveDisplayViewController *wall = m_wall ? m_wall() : nullptr;
            if (!wall || !entry || !cloudPath())
                return;
            wall->applyStageRuleTo(entry->uasid);
            if (entry->interactStatus == VLMOnlineUserModel::OnStage)
                wall->showRemoteCameraIfAvailable(entry->uasid);
        });
        // A member who has just come on stage may already be publishing: the wall shows it now.
        connect(m_members, &VLMOnlineUserListModel::UserStatusChange, this, [this](const VLMOnlineUserModel &member) {
            VLMLiveDisplayViewController *wall = m_wall ? m_wall() : nullptr;
            if (!wall || !cloudPath())
                return;
            wall->applyStageRuleTo(member.uasid); // heard on stage, silent once it leaves
            if (member.interactStatus == VLMOnlineUserModel::OnStage)
                wall->showRemoteCameraIfAvailable(member.uasid);
        });
    }
}

VLMStageController::~VLMStageController() = default;

void VLMStageController::setSheets(std::unique_ptr<VLMStageSheets> sheets)
{
    m_sheets = sheets ? std::move(sheets) : std::make_unique<VLMMessageBoxStageSheets>();
}

QWidget *VLMStageController::wallWindow() const
{
    VLMLiveDisplayViewController *wall = m_wall ? m_wall() : nullptr;
    return wall ? wall->window() : nullptr;
}

bool VLMStageController::cloudPath() const
{
    const auto &live = m_live.liveInfo();
    return live && live->setupview.usesCloudPath();
}

QString VLMStageController::ownId() const
{
    const auto &user = m_session.usermodel();
    return user ? user->user_id : QString();
}

QString VLMStageController::textFrom(const QString &fromId, const QString &format, const QString &received) const
{
    const VLMOnlineUserListModel::Entry sender = m_members ? m_members->entryWithID(fromId) : nullptr;
    if (sender && !sender->nickname.isEmpty())
        return format.arg(sender->nickname);
    return received;
}

void VLMStageController::ownStatus(int status)
{
    if (m_members)
        m_members->updateStatusUserID(ownId(), status);
}

void VLMStageController::inviteUpToVideoWithUserID(const QString &uasid)
{
    const auto &live = m_live.liveInfo();
    const int limit = live ? live->video.channels.trimmed().toInt() : 0;
    VLMLiveDisplayViewController *wall = m_wall ? m_wall() : nullptr;
    const int tiles = wall ? wall->getVideoCount() : 0;
    if (tiles > limit) {
        if (QWidget *window = wallWindow())
            m_sheets->showAlert(QStringLiteral("互动人数已达上限"), window);
        if (m_members)
            m_members->updateStatusUserID(uasid, VLMOnlineUserModel::Idle);
        // The server announced the invitation to everyone: withdraw it there too, or the member would stay
        // invited on every other client.
        m_hub.socketSendCancelInviteUser(uasid);
        return;
    }
    m_hub.socketSendInviteInteractToUserID(uasid);
    if (m_members)
        m_members->updateStatusUserID(uasid, VLMOnlineUserModel::Invited);
}

void VLMStageController::peerCommandWith(RoomMessage command, const QString &fromId, const QString &msg)
{
    VLMLiveDisplayViewController *wall = m_wall ? m_wall() : nullptr;
    switch (command) {
    case RoomMessage::InviteInteract:
        presentInvitation({fromId, textFrom(fromId, QStringLiteral("%1 邀请您参与视频互动"), msg)});
        ownStatus(VLMOnlineUserModel::Invited);
        break;
    case RoomMessage::CancelInteract:
        if (wall) {
            wall->dowmCameraVideo();
            wall->removeVideoViewFromUserID(ownId());
        }
        ownStatus(VLMOnlineUserModel::Idle);
        emit menuUpdateRequested();
        break;
    case RoomMessage::AgreeInvite:
        // The member is shown on stage once the room has been told; a room that cannot be told now (it is closing or
        // rejoining: the console says so) shows the member's state again once it is back.
        if (m_hub.socketSendUpInteract(fromId) == RoomSend::Written && m_members)
            m_members->updateStatusUserID(fromId, VLMOnlineUserModel::OnStage);
        break;
    case RoomMessage::RejectInvite:
        m_hub.socketSendCancelInviteUser(fromId);
        if (m_members)
            m_members->updateStatusUserID(fromId, VLMOnlineUserModel::Idle);
        ++m_invitation;
        m_openInvitation.reset();
        m_sheets->endInvitation();
        if (QWidget *window = wallWindow())
            m_sheets->showAlert(textFrom(fromId, QStringLiteral("%1 拒绝了视频互动"), msg), window);
        break;
    case RoomMessage::CancelInvite:
        ownStatus(VLMOnlineUserModel::Idle);
        ++m_invitation;
        m_openInvitation.reset();
        m_askAgain.reset();
        m_sheets->endInvitation();
        if (QWidget *window = wallWindow())
            m_sheets->showAlert(textFrom(fromId, QStringLiteral("%1 已取消您的互动邀请"), msg), window);
        break;
    case RoomMessage::DisableMic:
        if (cloudPath()) {
            if (QWidget *window = wallWindow())
                m_sheets->showAlert(QStringLiteral("您已被主播禁用麦克风"), window);
            emit microphoneClosedByHost();
        }
        if (wall)
            wall->disabledMic();
        break;
    case RoomMessage::EnableMic:
        if (cloudPath())
            emit microphoneOpenedByHost();
        if (wall)
            wall->enabledMic();
        break;
    case RoomMessage::EnableCamera:
        if (wall)
            wall->enabeldCamera();
        if (cloudPath())
            emit cameraOpenedByHost();
        break;
    case RoomMessage::DisableCamera:
        if (wall)
            wall->disabledCamera();
        if (cloudPath())
            emit cameraClosedByHost();
        break;
    default:
        qCDebug(lcStage) << "peer command not handled here:" << RoomWire::cmdOf(command);
        break;
    }
}

void VLMStageController::presentInvitation(const Invitation &invitation)
{
    const quint64 shown = ++m_invitation;
    m_openInvitation.reset();
    m_askAgain.reset(); // a newer invitation is the one to answer
    QWidget *window = wallWindow();
    if (!window)
        return;
    m_openInvitation = invitation;
    m_sheets->presentInvitation(invitation.text, window, [this, shown, invitation](int button) {
        if (shown == m_invitation)
            answerInvitation(invitation, button);
    });
}

void VLMStageController::declineInvitation(const QString &inviter)
{
    // The member is idle once the decline is on its way (while the room rejoins it waits for the rejoin); a decline
    // the inviter cannot hear of leaves the member invited, as the inviter still shows it.
    if (m_hub.socketSendRejectInviteToUserID(inviter) != RoomSend::Refused)
        ownStatus(VLMOnlineUserModel::Idle);
}

void VLMStageController::answerInvitation(const Invitation &invitation, int button)
{
    ++m_invitation; // answered: a later end does not count
    m_openInvitation.reset();
    if (button == Refuse) {
        declineInvitation(invitation.inviter);
        return;
    }
    if (button != Accept)
        return;
    if (m_hub.isRejoining()) {
        askAgainAfterRejoin(invitation);
        return;
    }
    const QPointer<VLMStageController> self(this);
    PZSingleton::getInstance()->checkPermissionWith([self, invitation](bool granted) {
        if (!self)
            return;
        const QString &inviter = invitation.inviter;
        if (!granted) {
            self->declineInvitation(inviter);
            return;
        }
        if (self->m_hub.isRejoining()) {
            self->askAgainAfterRejoin(invitation);
            return;
        }
        // An acceptance the inviter cannot hear of puts nobody on stage; the member stays invited.
        if (!MemberId::same(inviter, self->ownId())
            && self->m_hub.socketSendAgreeInviteToUserID(inviter) != RoomSend::Written)
            return;
        self->ownStatus(VLMOnlineUserModel::OnStage);
        if (VLMLiveDisplayViewController *wall = self->m_wall ? self->m_wall() : nullptr)
            wall->upCameraVideo();
    });
}

void VLMStageController::askAgainAfterRejoin(const Invitation &invitation)
{
    // The acceptance is not kept: by the time the room is back the invitation may have been withdrawn, forgotten by
    // the inviter or overtaken, and a kept acceptance would take the member on stage regardless. The member answers
    // again once the room says the invitation still stands.
    m_askAgain = invitation;
    if (QWidget *window = wallWindow())
        HNQProgressHUD::showInfo(QStringLiteral("房间正在重连，重连后将再次请您回复互动邀请"), window);
}

void VLMStageController::roomRejoined()
{
    // The room's member list has just replaced ours: the own entry says whether the invitation still stands.
    const bool stillInvited = m_members && m_members->ownStatus() == VLMOnlineUserModel::Invited;
    if (m_askAgain) {
        const Invitation invitation = *std::exchange(m_askAgain, std::nullopt);
        if (stillInvited) {
            presentInvitation(invitation);
            return;
        }
    } else if (m_openInvitation && !stillInvited) {
        // Withdrawn while the connection was down: its sheet must not put the member on stage any more.
        ++m_invitation;
        m_openInvitation.reset();
        m_sheets->endInvitation();
    } else {
        return;
    }
    if (QWidget *window = wallWindow())
        m_sheets->showAlert(kInvitationEndedText, window);
}
