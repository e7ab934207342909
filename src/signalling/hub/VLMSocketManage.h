// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The room message hub: the object through which a live window takes part in its room. The window's room session
// makes one for its live and destroys it with the window. It owns the current transport, sends every room action and
// peer command (its outgoing half), and hands every received message to its delegate and to the registered panels
// (its incoming half). Main thread only.

#include "core/models/ReplyModels.h"
#include "signalling/connection/VLMSocketConnection.h"
#include "signalling/connection/VLMSocketConnectionDelegate.h"
#include "signalling/hub/RoomIncoming.h"
#include "signalling/hub/RoomOutgoing.h"
#include "signalling/hub/RoomPanels.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class LiveContext;
class UserSession;
class VLMRoomAlertPresenter;

// The hub is its outgoing half (RoomOutgoing: every sender, the kept commands and the rules while the room rejoins)
// with its incoming half (RoomIncoming: reading, checking and handling what the room sends), the transport they share,
// the panels they serve and the alerts that end a live.
class VLMSocketManage : public QObject,
                        public RoomOutgoing,
                        public VLMSocketConnectionDelegate,
                        private RoomIncoming::Owner {
    Q_OBJECT
public:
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
    // The socket is open (its join answered or not).
    [[nodiscard]] bool socketIsConnected() const { return m_connection && m_connection->isOpen(); }
    [[nodiscard]] VLMSocketConnection *connection() const override { return m_connection; }

    // ---- transport reports ---------------------------------------------------------------------------------------
    void didDisconnectWithError(const QString &error) override;
    void didConnectToHost(const QString &url, quint16 port) override;
    void didReceiveData(const QString &text, qint64 tag) override;
    void didCloseWithCode(qint64 code, const QString &reason, bool wasClean) override;
    void socketDidFailWithError() override;

    // ---- state ---------------------------------------------------------------------------------------------------
    [[nodiscard]] std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &userId) const override;
    [[nodiscard]] VLMSocketManageDelegate *delegate() const { return m_panels.delegate; }
    void setDelegate(VLMSocketManageDelegate *delegate) { m_panels.delegate = delegate; }
    [[nodiscard]] RoomLayout currentLayout() const override { return m_in.currentLayout(); }
    void setCurrentLayout(RoomLayout layout) { m_in.setCurrentLayout(layout); }
    [[nodiscard]] QString currentSpeakID() const { return m_in.currentSpeakID(); }
    void setCurrentSpeakID(const QString &id) override { m_in.setCurrentSpeakID(id); }
    [[nodiscard]] QString currentFolderID() const { return m_in.currentFolderID(); }
    void setCurrentFolderID(const QString &id) { m_in.setCurrentFolderID(id); }

    // ---- receivers -----------------------------------------------------------------------------------------------
    void setOnlineUserReceiver(VLMOnlineUserReceiver *receiver) { m_panels.online = receiver; }
    void setLiveDisplayReceiver(VLMLiveDisplayReceiver *receiver) { m_panels.display = receiver; }
    void setChatReceiver(VLMChatReceiver *receiver) { m_panels.chat = receiver; }
    void setSlideShowReceiver(VLMSlideShowReceiver *receiver) { m_panels.slideShow = receiver; }
    void setSlideListReceiver(VLMSlideListReceiver *receiver) { m_panels.slideList = receiver; }
    void setMenuReceiver(VLMMenuReceiver *receiver) { m_panels.menu = receiver; }
    void setStageReceiver(VLMStageReceiver *receiver) { m_panels.stage = receiver; }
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
    // The outgoing half's asks.
    void commandWasRefused(const QString &action) override;
    void giftWasWritten(const QJsonObject &gift) override;
    // The incoming half's asks.
    void showServerAlert(const QString &text) override;
    void alertThenExit(const QString &text) override;
    void exitLiveOnce() override;
    void ownStatusChanged(const VLMOnlineUserModel &own) override;
    void rejoinAnswered() override;

    void showLostConnectionSheet();

    UserSession &m_session;
    VLMSocketConnection *m_connection = nullptr;
    VLMSocketConnection::Timing m_timing;
    bool m_sessionOpen = false; // between initSocket() and closeSocket()
    RoomPanels m_panels;
    RoomIncoming m_in;
    std::unique_ptr<VLMRoomAlertPresenter> m_presenter;
    bool m_lostSheetShown = false;
    bool m_exitAlertShown = false; // an alert that ends the live is up
    bool m_exitSent = false;
};
