// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "console/online/VLMOnlineUserViewController.h"

#include "console/data/VLMOnlineUserDataEngine.h"
#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The search field: the forward-delete key does nothing in it.
class SearchField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Delete) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// ---- the rows ------------------------------------------------------------------------------------------------------

VLMOnlineUserTableView::VLMOnlineUserTableView(VLMOnlineUserViewController *panel)
    : VLMRowPoolView(panel), m_panel(panel)
{
    setObjectName(QStringLiteral("tableview"));
}

int VLMOnlineUserTableView::rowCount() const
{
    return m_panel->shownCount();
}

QWidget *VLMOnlineUserTableView::makeRow(QWidget *parent)
{
    auto *cell = new VLMOnlineUserCellView(m_panel->m_live, m_panel->m_session, parent);
    cell->setCellDelegate(m_panel);
    return cell;
}

void VLMOnlineUserTableView::bindRow(QWidget *widget, int row)
{
    m_panel->bindCell(static_cast<VLMOnlineUserCellView *>(widget), m_panel->shownEntryAt(row));
}

// ---- the panel -----------------------------------------------------------------------------------------------------

VLMOnlineUserViewController::VLMOnlineUserViewController(VLMOnlineUserListModel *members, VLMRoomRequests &room,
                                                         LiveContext &live, UserSession &session, QWidget *parent)
    : QWidget(parent), m_members(members), m_room(&room), m_live(live), m_session(session)
{
    setObjectName(QStringLiteral("VLMOnlineUserViewController"));
    m_hostAtLoad = m_live.selfIsHost();
    m_searchTF = new SearchField(this);
    m_searchTF->setObjectName(QStringLiteral("searchTF"));
    m_searchTF->setClearButtonEnabled(true);
    m_searchTF->setPlaceholderText(QStringLiteral("搜索昵称"));
    m_tableview = new VLMOnlineUserTableView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchTF);
    layout->addWidget(m_tableview, 1);

    connect(m_searchTF, &QLineEdit::returnPressed, this, [this] { searchOnlineWithValue(m_searchTF->text()); });
    connect(m_searchTF, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            searchOnlineWithValue(std::nullopt); // the search ended
    });

    // Every change of the model shows at once, at the cost of the rows in sight only.
    auto refresh = [this] { m_tableview->refresh(); };
    connect(m_members, &VLMOnlineUserListModel::memberInserted, this, refresh);
    connect(m_members, &VLMOnlineUserListModel::memberRemoved, this, refresh);
    connect(m_members, &VLMOnlineUserListModel::memberChanged, this, refresh);
    connect(m_members, &VLMOnlineUserListModel::membersReset, this, refresh);
    connect(m_members, &VLMOnlineUserListModel::listUpdateRequested, this, refresh);
}

VLMOnlineUserViewController::~VLMOnlineUserViewController() = default;

int VLMOnlineUserViewController::shownCount() const
{
    return m_searchResultAry ? int(m_searchResultAry->size()) : m_members->count();
}

VLMOnlineUserViewController::Entry VLMOnlineUserViewController::shownEntryAt(int row) const
{
    if (m_searchResultAry)
        return row >= 0 && row < m_searchResultAry->size() ? m_searchResultAry->at(row) : Entry();
    return m_members->entryAt(row);
}

VLMOnlineUserCellView *VLMOnlineUserViewController::cellForRow(int row) const
{
    return static_cast<VLMOnlineUserCellView *>(m_tableview->widgetForRow(row));
}

void VLMOnlineUserViewController::searchOnlineWithValue(const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        m_searchResultAry = m_members->entriesMatching(*text);
    else
        m_searchResultAry.reset();
    m_tableview->refresh();
}

void VLMOnlineUserViewController::bindCell(VLMOnlineUserCellView *cell, const Entry &entry)
{
    cell->setModel(entry);
    const auto asked = entry ? m_speakerRequests.constFind(entry.get()) : m_speakerRequests.constEnd();
    if (asked != m_speakerRequests.constEnd()) {
        cell->setSpeakerImageName(*asked ? QStringLiteral("on") : QStringLiteral("off"));
        cell->setSpeakerBtn()->setEnabled(false);
    }
}

void VLMOnlineUserViewController::cellViewActionButtonClickWithMode(const Entry &member)
{
    if (!member)
        return;
    const QString uasid = member->uasid;
    switch (member->interactStatus) {
    case VLMOnlineUserModel::Idle:
    case VLMOnlineUserModel::HandRaised:
        m_room->socketSendInviteUser(uasid); // the server's answer marks the member invited
        break;
    case VLMOnlineUserModel::OnStage:
        m_room->socketSendCancelInteractToUserID(uasid);
        break;
    case VLMOnlineUserModel::Invited:
        if (m_room->socketSendCancelInviteToUserID(uasid) != RoomSend::Written)
            break; // not withdrawn: the member stays invited
        m_room->socketSendCancelInviteUser(uasid);
        m_members->updateStatusUserID(uasid, VLMOnlineUserModel::Idle);
        break;
    default:
        break;
    }
}

bool VLMOnlineUserViewController::isOwn(const VLMOnlineUserModel &member) const
{
    const auto &user = m_session.usermodel();
    return user && MemberId::same(member.uasid, user->user_id);
}

QMenu *VLMOnlineUserViewController::menuForEntry(const Entry &entry, QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Contextual Menu"), parent);
    if (!entry || entry->interactStatus != VLMOnlineUserModel::OnStage)
        return menu;
    const QString uasid = entry->uasid;
    const QPointer<VLMOnlineUserListModel> members = m_members;
    if (m_live.selfIsHost() || m_live.isCompere()) {
        const bool cameraOff = entry->disabledCamera == 1;
        menu->addAction(cameraOff ? QStringLiteral("打开摄像头") : QStringLiteral("禁用摄像头"), this,
                        [room = m_room, members, uasid, cameraOff] {
                            const RoomSend sent = cameraOff ? room->socketSendExecuteEnabledCameraToUserID(uasid)
                                                            : room->socketSendExecuteDisabledCameraToUserID(uasid);
                            if (sent == RoomSend::Written && members)
                                members->setDisabledCameraWithID(uasid, cameraOff ? 0 : 1);
                        });
        const bool micOff = entry->disabledMic == 1;
        menu->addAction(micOff ? QStringLiteral("打开麦克风") : QStringLiteral("禁用麦克风"), this,
                        [room = m_room, members, uasid, micOff] {
                            const RoomSend sent = micOff ? room->socketSendExecuteEnabledMicToUserID(uasid)
                                                         : room->socketSendExecuteDisabledMicToUserID(uasid);
                            if (sent == RoomSend::Written && members)
                                members->setDisabledMicWithID(uasid, micOff ? 0 : 1);
                        });
    }
    // The host's list item mutes without marking the member; the row's items above offer it already when they show.
    if (m_hostAtLoad && !isOwn(*entry) && menu->actions().isEmpty())
        menu->addAction(QStringLiteral("禁用麦克风"), this,
                        [room = m_room, uasid] { room->socketSendExecuteDisabledMicToUserID(uasid); });
    return menu;
}

void VLMOnlineUserViewController::cellViewRightMouseUp(VLMOnlineUserCellView *cell, const QPoint &globalPos)
{
    QMenu *menu = menuForEntry(cell->model(), this);
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void VLMOnlineUserViewController::cellViewSpeakerButtonClick(VLMOnlineUserCellView *cell)
{
    const Entry member = cell->model();
    if (!member || m_speakerRequests.contains(member.get()))
        return;
    if (m_room->refuseWhileRejoining())
        return; // the room could not be told of the new role
    const bool asked = member->is_speaker != 1; // the role the member gets
    m_speakerRequests.insert(member.get(), asked);
    bindCell(cell, member); // the switch shows the new role and waits
    const auto &live = m_live.liveInfo();
    VLMOnlineUserDataEngine::changespeakerWithControl(
        this, live ? live->video._id : QString(), member->uasid, asked ? QStringLiteral("1") : QStringLiteral("0"),
        [this, member, asked](const QJsonObject &, const std::optional<NQAPIError> &error) {
            speakerAnswered(member, asked, error ? std::optional<QString>(error->description) : std::nullopt);
        });
}

void VLMOnlineUserViewController::speakerAnswered(const Entry &member, bool asked, const std::optional<QString> &error)
{
    m_speakerRequests.remove(member.get());
    if (error) {
        m_tableview->refresh(); // the switch shows the role the member still has
        PZSingleton::showAlertWithContent(*error);
        return;
    }
    LecturerModel speaker;
    speaker.uasid = member->uasid;
    speaker.avatar = member->avatar;
    speaker.nickname = member->nickname;
    const auto &user = m_session.usermodel();
    m_live.setSpeakerListed(speaker, asked, user ? std::optional<QString>(user->user_id) : std::nullopt);
    m_members->setIsSpeakerWithID(member->uasid, asked ? 1 : 0);
    m_room->socketSendExecuteEnabledChangeSpeakerToUserID(member->uasid, asked ? QStringLiteral("liveguest")
                                                                               : QStringLiteral("guest"));
    m_tableview->refresh();
}
