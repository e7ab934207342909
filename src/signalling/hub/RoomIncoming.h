// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The incoming half of the room hub: every message that arrives on the room socket is read as JSON (long ones off
// the main thread, RoomFrameReader), told apart by the room's wire table (RoomWire), decoded into the typed value of
// its kind (RoomReceived) and handed to that kind's handler here. A handler acts on a message that changes someone
// else's state only when its sender is entitled to send it, and hands the message to the panels it concerns
// (RoomPanels). Refusals of what this client asked for (any code but 200) end in alerts, a retried join or the end
// of the live. Main thread only.

#include "core/models/RoomLayout.h"
#include "signalling/hub/RoomReceived.h"

#include <QJsonValue>
#include <QString>

#include <memory>

class LiveContext;
class RoomFrameReader;
class RoomOutgoing;
class UserSession;
class VLMSocketConnection;
struct RoomPanels;

class RoomIncoming {
public:
    // What the incoming half asks of the hub that owns it.
    class Owner {
    public:
        virtual ~Owner() = default;
        // The transport of the open session; none between sessions.
        [[nodiscard]] virtual VLMSocketConnection *connection() const = 0;
        // An alert "提示" with the server's text.
        virtual void showServerAlert(const QString &text) = 0;
        // An alert whose answer leaves the live (one at a time).
        virtual void alertThenExit(const QString &text) = 0;
        // Leaves the live, once a session.
        virtual void exitLiveOnce() = 0;
        // The local user's stage or speaker state changed.
        virtual void ownStatusChanged(const VLMOnlineUserModel &own) = 0;
        // The room answered a rejoin.
        virtual void rejoinAnswered() = 0;
    };

    // Messages of the live in `live` for the user of `session`, handed to `panels`; `out` writes what the room is
    // asked in answer (the join's requests, a stage ended). All outlive it.
    RoomIncoming(Owner &owner, RoomOutgoing &out, LiveContext &live, UserSession &session, RoomPanels &panels);
    ~RoomIncoming();
    RoomIncoming(const RoomIncoming &) = delete;
    RoomIncoming &operator=(const RoomIncoming &) = delete;

    // A received text: handled in the order the texts came (a long one once it is read).
    void read(const QString &text);
    // Handles at once what waits to be read, for events that must come after the texts received before them.
    void flush();
    // Forgets what waits to be read (the session ends).
    void discard();

    // What the room shows, as the layout syncs said.
    [[nodiscard]] RoomLayout currentLayout() const { return m_currentLayout; }
    void setCurrentLayout(RoomLayout layout) { m_currentLayout = layout; }
    [[nodiscard]] QString currentSpeakID() const { return m_currentSpeakID; }
    void setCurrentSpeakID(const QString &id) { m_currentSpeakID = id; }
    [[nodiscard]] QString currentFolderID() const { return m_currentFolderID; }
    void setCurrentFolderID(const QString &id) { m_currentFolderID = id; }

private:
    void dispatch(const QJsonValue &parsed);
    // Hands a message of the wire to the handler of its kind.
    void take(RoomMessage kind, const RoomReceived::Frame &frame);

    // One handler per kind of message (several kinds of one shape share one).
    void onRefusal(const RoomReceived::Refusal &refusal);
    void onJoin(const RoomReceived::Join &join);
    void onRejoin(const RoomReceived::Join &join);
    void onMemberLeft(const std::optional<RoomReceived::MemberLeft> &left);
    void onHand(RoomMessage kind, const RoomReceived::Hand &hand);
    void onStageList(RoomMessage kind, const RoomReceived::MemberList &list);
    void onMembersOnStage(const RoomReceived::MemberList &list);
    void onInvited(const RoomReceived::StageChange &change);
    void onInvitationWithdrawn(const RoomReceived::StageChange &change);
    void onOnStage(const RoomReceived::OnStage &onStage);
    void onStageTimeOver(const RoomReceived::StageChange &change);
    void onLeftStage(const RoomReceived::StageChange &change);
    void onLayoutSync(const RoomReceived::LayoutSync &sync);
    void onPushedPage(const RoomReceived::PushedPage &page);
    void onPulledPage(const RoomReceived::PulledPage &page);
    void onSpeakerChange(const RoomReceived::SpeakerChange &change);
    void onChat(const RoomReceived::Chat &chat);
    void onChatPage(const RoomReceived::ChatPage &page);
    void onLiveStatus(const RoomReceived::LiveStatus &status);
    void onSurveyStatistics(const RoomReceived::SurveyStatistics &statistics);
    void onAdminCommand(const RoomReceived::PeerCommand &command);
    void onInvitationAnswer(const RoomReceived::PeerCommand &command);
    void onStageTimeEnded(const RoomReceived::PeerCommand &command);
    void onSurveyChange(const RoomReceived::SurveyChange &change);
    void onGift(const RoomReceived::Gift &gift);

    void status(const QString &userId, int state);
    void removeTiles(const QString &userId);
    [[nodiscard]] bool selfIsHostOrCompere() const;
    [[nodiscard]] bool isSelf(const QString &userId) const;
    [[nodiscard]] bool isFromAdmin(const QString &fromId) const;
    [[nodiscard]] bool cloudPath() const;

    Owner &m_owner;
    RoomOutgoing &m_out;
    LiveContext &m_live;
    UserSession &m_session;
    RoomPanels &m_panels;
    // Received frames, read as JSON (large ones on a worker thread) and dispatched in order.
    std::unique_ptr<RoomFrameReader> m_frames;
    RoomLayout m_currentLayout = RoomLayout::Wall;
    QString m_currentSpeakID;
    QString m_currentFolderID;
};
