// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room message hub: the object through which a live window takes part in its room. The window's room session
// makes one for its live and destroys it with the window. It owns the current transport, sends every room action and
// peer command, and dispatches every received message to its delegate and to the registered panels. Main thread
// only.

#include "core/models/ReplyModels.h"
#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"
#include "signalling/hub/RoomCommand.h"
#include "signalling/hub/VLMRoomRequests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class LiveContext;
class RoomFrameReader;
class UserSession;
class VLMChatReceiver;
class VLMLiveDisplayReceiver;
class VLMMenuReceiver;
class VLMOnlineUserReceiver;
class VLMRoomAlertPresenter;
class VLMRoomReceiver;
class VLMSlideListReceiver;
class VLMSlideShowReceiver;
class VLMSocketManageDelegate;
class VLMStageReceiver;

class VLMSocketManage : public QObject, public VLMSocketConnectionDelegate, public VLMRoomRequests {
    Q_OBJECT
public:
    // Peer commands (the `cmd` of "send_to_room_member" and "send_to_all_room_member").
    enum PeerCommand {
        InviteInteract = 2049,
        CancelInteract = 2050,
        AgreeInvite = 2051,
        RejectInvite = 2052,
        CancelInvite = 2057,
        StageTimeEnded = 2100,
        DisableMic = 3001,
        EnableMic = 3003,
        EnableCamera = 3004,
        DisableCamera = 3005,
        SurveyChange = 3006,
        Gift = 3009,
    };

    // A command as it goes on the wire: its action and, for a peer command, its `cmd` (0 for a room action).
    struct Wire {
        QLatin1String action;
        int cmd = 0;
    };
    [[nodiscard]] static Wire wireOf(RoomCommand command);

    // What becomes of a room command given while the room is rejoining (see whileRejoining()).
    enum class WhileRejoining {
        Write, // written whenever the socket is open (the join itself)
        Keep, // kept and written in order once the room has answered the rejoin
        KeepLatest, // kept like Keep, but only the newest of its command
        Refuse, // not written; the console shows kRejoiningText and the caller keeps its state
        Lose, // not written and not shown (sync that the rejoin brings back in step, or the hub's own requests)
    };
    struct RejoinRule {
        WhileRejoining what = WhileRejoining::Refuse;
        // For a kept command: what its giver is told when the live closes (or the rejoin is given up) before it was
        // written; empty when leaving the live does what it said anyway, or when the sender gives the text (a gift:
        // what it was and what it cost).
        QString whenDropped;
    };
    // The rule for a command; see the table in VLMSocketManage.cpp.
    [[nodiscard]] static RejoinRule whileRejoining(RoomCommand command);
    // Commands kept while the room rejoins; a command beyond them is refused.
    static constexpr qsizetype kMaxKept = 32;

    // The hub of a live window: it reads the live (its detail and the user's roles in it) from `live` and the user
    // from `session`, both handed by the window and outliving the hub.
    VLMSocketManage(LiveContext &live, UserSession &session, QObject *parent = nullptr);
    ~VLMSocketManage() override;

    // The hub of the live that is open: the newest hub whose room session runs (opened with initSocket, not yet
    // ended with closeSocket); null while none does.
    static VLMSocketManage *getInstance();

    // ---- connection ------------------------------------------------------------------------------------------------
    void initSocket();
    void closeConnection();
    void closeSocket();
    void socketErrorHandler(const QString &error);
    // Timer intervals for every transport made from now on.
    void setConnectionTiming(const VLMSocketConnection::Timing &timing) { m_timing = timing; }

    // ---- senders: room actions -----------------------------------------------------------------------------------
    // Every sender says what became of its message (RoomSend): Refused without a transport or an open socket, and
    // while the room rejoins as whileRejoining() says.
    RoomSend joinRoomWithID(const QString &roomId);
    RoomSend socketSendPullLayout();
    RoomSend socketSendInteractList();
    RoomSend socketGetChatMsgWithFirst_detail_id(const QString &firstDetailId, const QString &lastDetailId,
                                                 const QString &reverse) override;
    RoomSend socketSendUpHandList();
    RoomSend socketSendInviteingList();
    RoomSend afterReconnectRequest();
    RoomSend socketSendUpHand() override;
    RoomSend socketSendDownHand() override;
    RoomSend socketSendInviteUser(const QString &userId) override;
    RoomSend socketSendCancelInviteUser(const QString &userId) override;
    RoomSend socketSendUpInteract(const QString &userId);
    RoomSend socketSendDownInteract(const QString &userId);
    RoomSend socketSendUserStopInteractSuccess() override;
    RoomSend socketSendExecuteEnabledChangeSpeakerToUserID(const QString &userId, const QString &role) override;
    RoomSend socketSendSharedScreen() override;
    RoomSend socketSendSharedScreenCancel() override;
    // The local user's microphone and camera are in use; sent in the room of the open live.
    RoomSend socketSendPushLiveStatus(bool micInUse, bool cameraInUse) override;
    RoomSend socketSendMsgWith(const QString &text) override;
    RoomSend socketSendPsuhLayout(const QString &layout,
                                  const std::optional<QJsonObject> &presentation = std::nullopt) override;
    RoomSend socketSendPushMediaSyncWithRaw(const QJsonObject &raw, const QString &roomId) override;
    RoomSend socketSendPullLastSlidePageWithRoomid(const QString &roomId) override;
    // A caller-built envelope for the command; its "action" is the command's.
    RoomSend socketSendCustomData(RoomCommand command, const QJsonObject &envelope);

    // ---- senders: peer commands ----------------------------------------------------------------------------------
    RoomSend socketSendInviteInteractToUserID(const QString &userId);
    RoomSend socketSendCancelInteractToUserID(const QString &userId) override;
    RoomSend socketSendAgreeInviteToUserID(const QString &userId);
    RoomSend socketSendRejectInviteToUserID(const QString &userId);
    RoomSend socketSendCancelInviteToUserID(const QString &userId) override;
    RoomSend socketSendExecuteDisabledMicToUserID(const QString &userId) override;
    RoomSend socketSendExecuteEnabledMicToUserID(const QString &userId) override;
    RoomSend socketSendExecuteEnabledCameraToUserID(const QString &userId) override;
    RoomSend socketSendExecuteDisabledCameraToUserID(const QString &userId) override;
    RoomSend socketChangeSurveyWith(const QJsonArray &items) override;
    RoomSend socketSendGift(const QJsonObject &gift, const QString &whenLost,
                            std::function<void()> written = {}) override;

    // ---- receiving -----------------------------------------------------------------------------------------------
    [[nodiscard]] std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &userId) const override;

    // ---- transport reports ---------------------------------------------------------------------------------------
    void didDisconnectWithError(const QString &error) override;
    void didConnectToHost(const QString &url, quint16 port) override;
    void didReceiveData(const QString &text, qint64 tag) override;
    void didCloseWithCode(qint64 code, const QString &reason, bool wasClean) override;
    void socketDidFailWithError() override;

    // ---- state ---------------------------------------------------------------------------------------------------
    // Read from the transport's state only: rejoining while an attempt runs or is due and the room has not answered
    // its join (the first join included), or while the socket closes.
    [[nodiscard]] bool isRejoining() const override;
    bool refuseWhileRejoining() override;
    // Commands waiting for the rejoin, oldest first (their actions).
    [[nodiscard]] QStringList keptActions() const;
    [[nodiscard]] VLMSocketManageDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLMSocketManageDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] QString roomID() const { return m_roomID; }
    void setRoomID(const QString &roomId) { m_roomID = roomId; }
    [[nodiscard]] RoomLayout currentLayout() const override { return m_currentLayout; }
    void setCurrentLayout(RoomLayout layout) { m_currentLayout = layout; }
    [[nodiscard]] QString currentSpeakID() const { return m_currentSpeakID; }
    void setCurrentSpeakID(const QString &id) override { m_currentSpeakID = id; }
    [[nodiscard]] QString currentFolderID() const { return m_currentFolderID; }
    void setCurrentFolderID(const QString &id) { m_currentFolderID = id; }
    [[nodiscard]] bool isShareScreen() const override { return m_isShareScreen; }
    void setIsShareScreen(bool on) { m_isShareScreen = on; }
    // The socket is open (its join answered or not).
    [[nodiscard]] bool socketIsConnected() const { return m_connection && m_connection->isOpen(); }
    [[nodiscard]] VLMSocketConnection *connection() const { return m_connection; }

    // ---- receivers -----------------------------------------------------------------------------------------------
    void setOnlineUserReceiver(VLMOnlineUserReceiver *receiver) { m_online = receiver; }
    void setLiveDisplayReceiver(VLMLiveDisplayReceiver *receiver) { m_display = receiver; }
    void setChatReceiver(VLMChatReceiver *receiver) { m_chat = receiver; }
    void setSlideShowReceiver(VLMSlideShowReceiver *receiver) { m_slideShow = receiver; }
    void setSlideListReceiver(VLMSlideListReceiver *receiver) { m_slideList = receiver; }
    void setMenuReceiver(VLMMenuReceiver *receiver) { m_menu = receiver; }
    void setStageReceiver(VLMStageReceiver *receiver) { m_stage = receiver; }
    // The hub owns the presenter; nullptr puts back the message-box one.
    void setAlertPresenter(std::unique_ptr<VLMRoomAlertPresenter> presenter);
    // Called by a receiver or delegate being destroyed.
    void forgetReceiver(const VLMRoomReceiver *receiver);
    void forgetDelegate(const VLMSocketManageDelegate *delegate);

signals:
    // The local user's stage or speaker state changed ("UserStatusChange"); carries the local user's entry.
    void UserStatusChange(const VLMOnlineUserModel &member);
    // A command was refused because the room is rejoining; the console shows kRejoiningText.
    void commandRefused(const QString &action);
    // The room answered a rejoin: the member list and stage states are the room's again, and the kept commands are
    // written.
    void roomRejoined();

private:
    struct Kept {
        RoomCommand command;
        QString text; // the envelope as written
        std::function<void()> written; // runs once it is written
        QString whenDropped; // what its giver is told when it is let go (none: the rule's text)
    };
    // Writes the envelope now, keeps it or refuses it by the rule; `written` runs once it is written.
    RoomSend sendOrKeep(RoomCommand command, QJsonObject envelope, std::function<void()> written = {},
                        const QString &whenDropped = QString());
    bool writeText(RoomCommand command, const QString &text);
    void writeKept();
    // Lets the kept commands go (they will not be written): what their givers are to be told, one line each.
    [[nodiscard]] QString dropKept(const char *why);
    RoomSend sendEnvelope(RoomCommand command, const std::optional<QJsonValue> &params, const QString &roomId);
    RoomSend sendAction(RoomCommand command, const std::optional<QJsonValue> &params = std::nullopt);
    RoomSend sendPeerCommand(const QString &userId, RoomCommand command, const QString &msgFormat);
    void showLostConnectionSheet();
    void exitLiveOnce();
    void alertThenExit(const QString &text);

    // The receiver (VLMSocketManageDispatch.cpp).
    // What the reader makes on its thread from a long frame: the chat models of a chat message or history page.
    [[nodiscard]] static QVariant prepareFrame(const QJsonValue &frame);
    void dispatchFrame(const QJsonValue &frame);
    void dispatchError(int code, const QString &action, const QJsonObject &message);
    void dispatchAction(const QString &action, const QJsonObject &message);
    void handleJoinRoom(const QJsonObject &message);
    void handleRejoin(const QJsonObject &data);
    void handleHoldMicMembers(const QJsonArray &members);
    void handleLayoutSync(bool push, const QJsonObject &message);
    void handleSpeakerSync(const QJsonObject &message);
    void handlePeerCommand(const QJsonObject &message);
    void handleRoomBroadcast(const QJsonObject &message);
    void status(const QString &userId, int state);
    void removeTiles(const QString &userId);
    [[nodiscard]] bool selfIsHostOrCompere() const;
    [[nodiscard]] bool isSelf(const QString &userId) const;

    LiveContext &m_live;
    UserSession &m_session;
    VLMSocketConnection *m_connection = nullptr;
    VLMSocketConnection::Timing m_timing;
    // Received frames, read as JSON (large ones on a worker thread) and dispatched in order.
    RoomFrameReader *m_frames = nullptr;
    bool m_sessionOpen = false; // between initSocket() and closeSocket()
    VLMSocketManageDelegate *m_delegate = nullptr;
    QString m_roomID;
    RoomLayout m_currentLayout = RoomLayout::Wall;
    QString m_currentSpeakID;
    QString m_currentFolderID;
    bool m_isShareScreen = false;
    // Commands given while the room was rejoining, written once it has answered the rejoin; dropped with the
    // session.
    QList<Kept> m_kept;
    // Members this client invited to the stage whose answer is still open.
    QSet<qint64> m_pendingInvites;
    bool m_lostSheetShown = false;
    bool m_exitAlertShown = false; // an alert that ends the live is up
    bool m_exitSent = false;

    VLMOnlineUserReceiver *m_online = nullptr;
    VLMLiveDisplayReceiver *m_display = nullptr;
    VLMChatReceiver *m_chat = nullptr;
    VLMSlideShowReceiver *m_slideShow = nullptr;
    VLMSlideListReceiver *m_slideList = nullptr;
    VLMMenuReceiver *m_menu = nullptr;
    VLMStageReceiver *m_stage = nullptr;
    std::unique_ptr<VLMRoomAlertPresenter> m_presenter;
};
