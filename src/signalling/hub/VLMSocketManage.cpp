// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "signalling/hub/VLMSocketManage.h"

#include "signalling/hub/VLMRoomAlertPresenter.h"
#include "signalling/hub/VLMSocketManageDelegate.h"
#include "signalling/receivers/VLMRoomReceivers.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcRoomHub, "velmora.room.hub")

// Every hub alive, oldest first: receivers and delegates being destroyed leave each of them.
QList<VLMSocketManage *> &liveHubs()
{
    static QList<VLMSocketManage *> hubs;
    return hubs;
}

} // namespace

// ---- receivers unregister themselves ------------------------------------------------------------------------------

VLMRoomReceiver::~VLMRoomReceiver()
{
    for (VLMSocketManage *hub : std::as_const(liveHubs()))
        hub->forgetReceiver(this);
}

VLMSocketManageDelegate::~VLMSocketManageDelegate()
{
    for (VLMSocketManage *hub : std::as_const(liveHubs()))
        hub->forgetDelegate(this);
}

// ---- hubs ---------------------------------------------------------------------------------------------------------

VLMSocketManage *VLMSocketManage::getInstance()
{
    const QList<VLMSocketManage *> &hubs = liveHubs();
    for (auto it = hubs.crbegin(); it != hubs.crend(); ++it)
        if ((*it)->m_sessionOpen)
            return *it;
    return nullptr;
}

VLMSocketManage::VLMSocketManage(LiveContext &live, UserSession &session, QObject *parent)
    : QObject(parent), RoomOutgoing(live, session), m_session(session), m_in(*this, *this, live, session, m_panels),
      m_presenter(std::make_unique<VLMMessageBoxAlertPresenter>())
{
    liveHubs().append(this);
}

VLMSocketManage::~VLMSocketManage()
{
    liveHubs().removeOne(this);
    closeConnection(); // the transport reports nothing more
}

void VLMSocketManage::setAlertPresenter(std::unique_ptr<VLMRoomAlertPresenter> presenter)
{
    m_presenter = presenter ? std::move(presenter) : std::make_unique<VLMMessageBoxAlertPresenter>();
    m_lostSheetShown = false;
    m_exitAlertShown = false;
}

void VLMSocketManage::forgetReceiver(const VLMRoomReceiver *receiver)
{
    auto forget = [receiver](auto *&slot) {
        if (slot && static_cast<const VLMRoomReceiver *>(slot) == receiver)
            slot = nullptr;
    };
    forget(m_panels.online);
    forget(m_panels.display);
    forget(m_panels.chat);
    forget(m_panels.slideShow);
    forget(m_panels.slideList);
    forget(m_panels.menu);
    forget(m_panels.stage);
}

void VLMSocketManage::forgetDelegate(const VLMSocketManageDelegate *delegate)
{
    if (m_panels.delegate == delegate)
        m_panels.delegate = nullptr;
}

// ---- connection ---------------------------------------------------------------------------------------------------

void VLMSocketManage::initSocket()
{
    closeConnection();
    // A new session: it may leave the live once more, and a sheet of an earlier session no longer counts.
    m_exitSent = false;
    m_lostSheetShown = false;
    m_exitAlertShown = false;
    forgetInvitations();
    m_sessionOpen = true;
    m_connection = new VLMSocketConnection(m_session, this);
    m_connection->setTiming(m_timing);
    m_connection->setDelegate(this);
    m_connection->creatWebSocke();
}

void VLMSocketManage::closeConnection()
{
    m_in.discard(); // frames of the session that ends
    // The live closes (or its window goes) while commands wait: their givers are told in an alert that outlives the
    // live's window.
    if (const QString told = dropKept("the live closes before the room was rejoined"); !told.isEmpty())
        m_presenter->showNotice(told);
    if (!m_connection)
        return;
    VLMSocketConnection *connection = m_connection;
    m_connection = nullptr;
    connection->setDelegate(nullptr);
    connection->end();
    connection->deleteLater(); // it may be reporting to us right now
}

void VLMSocketManage::closeSocket()
{
    m_sessionOpen = false;
    m_panels.delegate = nullptr;
    closeConnection();
}

void VLMSocketManage::socketErrorHandler(const QString &error)
{
    Q_UNUSED(error);
    showLostConnectionSheet();
}

void VLMSocketManage::didConnectToHost(const QString &url, quint16 port)
{
    m_in.flush(); // the frames that came before this are handled before it
    Q_UNUSED(url);
    Q_UNUSED(port);
    if (m_panels.delegate)
        m_panels.delegate->socketConnectSuccess();
}

void VLMSocketManage::didReceiveData(const QString &text, qint64 tag)
{
    Q_UNUSED(tag);
    m_in.read(text); // handed on in the order the frames came
}

void VLMSocketManage::didDisconnectWithError(const QString &error)
{
    m_in.flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection timed out" << error;
    socketErrorHandler(error);
}

void VLMSocketManage::didCloseWithCode(qint64 code, const QString &reason, bool wasClean)
{
    m_in.flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room closed by the server:" << code << reason << "clean:" << wasClean;
    socketErrorHandler(reason);
}

void VLMSocketManage::socketDidFailWithError()
{
    m_in.flush(); // the frames that came before this are handled before it
    qCDebug(lcRoomHub) << "room connection failed for good";
    showLostConnectionSheet();
}

void VLMSocketManage::showLostConnectionSheet()
{
    if (m_lostSheetShown)
        return; // one sheet at a time: it already says the connection is lost
    m_lostSheetShown = true;
    // The connection is given up and the sheet's one answer leaves the live: what waited for the rejoin will not be
    // written, and the sheet says so.
    const QString told = dropKept("the room connection is given up");
    // The sheet may be answered after this hub is gone (its window closed under it).
    m_presenter->showLostConnectionSheet(told, [self = QPointer<VLMSocketManage>(this)] {
        if (!self)
            return;
        self->m_lostSheetShown = false;
        self->exitLiveOnce();
    });
}

void VLMSocketManage::exitLiveOnce()
{
    if (m_exitSent || !m_panels.delegate)
        return;
    m_exitSent = true;
    m_panels.delegate->VLMSocketExitLive();
}

void VLMSocketManage::alertThenExit(const QString &text)
{
    // One such alert at a time: repeated frames that end the live (several "pushed out" in a row) show one.
    if (m_exitAlertShown)
        return;
    m_exitAlertShown = true;
    // The alert's answer leaves the live: it also says what waited for the rejoin and will not be written.
    const QString told = dropKept("the room refused this client");
    m_presenter->showAlert(told.isEmpty() ? text : text + QStringLiteral("\n\n") + told,
                           [self = QPointer<VLMSocketManage>(this)] {
                               if (!self)
                                   return;
                               self->m_exitAlertShown = false;
                               self->exitLiveOnce();
                           });
}

// ---- what the halves ask of the hub --------------------------------------------------------------------------------

void VLMSocketManage::showServerAlert(const QString &text)
{
    m_presenter->showAlert(text, {});
}

void VLMSocketManage::ownStatusChanged(const VLMOnlineUserModel &own)
{
    emit UserStatusChange(own);
}

void VLMSocketManage::rejoinAnswered()
{
    emit roomRejoined();
}

void VLMSocketManage::commandWasRefused(const QString &action)
{
    emit commandRefused(action);
}

void VLMSocketManage::giftWasWritten(const QJsonObject &gift)
{
    if (m_panels.delegate)
        m_panels.delegate->VLMSocketShowGift(gift);
}

// ---- state ----------------------------------------------------------------------------------------------------------

std::optional<VLMOnlineUserModel> VLMSocketManage::getOnlineUserModelWithID(const QString &userId) const
{
    return m_panels.online ? m_panels.online->getOnlineUserModelWithID(userId) : std::nullopt;
}
