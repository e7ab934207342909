// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The console's panel of the people in the live room: a searchable list of rows over the console's member model,
// and the host's and comperes' controls (invite on stage, end a member's stage time, withdraw an invitation, mute or
// unmute a member's microphone and camera, give or take the speaker role). The panel only shows the model and asks
// the console's room for the commands; the member model and the room are the console's and outlive the panel.

#include "console/online/VLMOnlineUserCellView.h"
#include "console/rows/VLMRowPoolView.h"
#include "console/stage/VLMOnlineUserListModel.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QMenu;
class VLMOnlineUserViewController;

// The rows of the shown list, all of one height.
class VLMOnlineUserTableView : public VLMRowPoolView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    explicit VLMOnlineUserTableView(VLMOnlineUserViewController *panel);

protected:
    [[nodiscard]] int rowCount() const override;
    [[nodiscard]] int rowTop(int row) const override { return row * kRowHeight; }
    [[nodiscard]] int rowAtY(int y) const override { return y / kRowHeight; }
    [[nodiscard]] int contentHeight() const override { return rowCount() * kRowHeight; }
    [[nodiscard]] QWidget *makeRow(QWidget *parent) override;
    void bindRow(QWidget *widget, int row) override;

private:
    VLMOnlineUserViewController *m_panel;
};

class VLMOnlineUserViewController : public QWidget, public VLMOnlineUserCellViewDelegate {
    Q_OBJECT
public:
    using Entry = VLMOnlineUserListModel::Entry;

    // The live and the session are the console's and outlive the panel.
    VLMOnlineUserViewController(VLMOnlineUserListModel *members, VLMRoomRequests &room, LiveContext &live,
                                UserSession &session, QWidget *parent = nullptr);
    ~VLMOnlineUserViewController() override;

    [[nodiscard]] VLMOnlineUserListModel *members() const { return m_members; }
    // The nickname search: a text lists the entries whose nickname contains it (a snapshot until the next search);
    // none shows the whole list again.
    void searchOnlineWithValue(const std::optional<QString> &text);
    [[nodiscard]] bool isSearching() const { return m_searchResultAry.has_value(); }
    // The list the table shows: the search result while there is one, else every entry.
    [[nodiscard]] int shownCount() const;
    [[nodiscard]] Entry shownEntryAt(int row) const;
    // The row widget of a shown row while it is in sight.
    [[nodiscard]] VLMOnlineUserCellView *cellForRow(int row) const;
    [[nodiscard]] VLMOnlineUserTableView *tableview() const { return m_tableview; }
    [[nodiscard]] QLineEdit *searchTF() const { return m_searchTF; }
    // The host's and comperes' menu for the entry (empty when nothing applies); the caller owns it.
    [[nodiscard]] QMenu *menuForEntry(const Entry &entry, QWidget *parent = nullptr);

    // ---- VLMOnlineUserCellViewDelegate ----
    void cellViewActionButtonClickWithMode(const Entry &member) override;
    void cellViewSpeakerButtonClick(VLMOnlineUserCellView *cell) override;
    void cellViewRightMouseUp(VLMOnlineUserCellView *cell, const QPoint &globalPos) override;

private:
    friend class VLMOnlineUserTableView;
    void bindCell(VLMOnlineUserCellView *cell, const Entry &entry);
    void speakerAnswered(const Entry &member, bool asked, const std::optional<QString> &error);

    [[nodiscard]] bool isOwn(const VLMOnlineUserModel &member) const;

    VLMOnlineUserListModel *m_members = nullptr;
    VLMRoomRequests *m_room;
    LiveContext &m_live;
    UserSession &m_session;
    QLineEdit *m_searchTF = nullptr;
    VLMOnlineUserTableView *m_tableview = nullptr;
    std::optional<QList<Entry>> m_searchResultAry;
    bool m_hostAtLoad = false;
    // Speaker-role requests under way: the role asked for, by entry.
    QHash<const VLMOnlineUserModel *, bool> m_speakerRequests;
};
