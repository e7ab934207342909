// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Feeds arbitrary bytes to the room hub's receiver as if they had arrived on the room socket, with every panel
// registered and the hub's transport open to a silent room server on 127.0.0.1, so that every dispatch path can be
// reached, the ones that answer the room included.
//
// The first byte sets the scene, the rest is the received frame:
//   bits 0-1  the local user: 0 a viewer, 1 the host, 2 a compere, 3 a speaker
//   bit 2     the transport has just reopened (the next own join reply is a re-join); otherwise the transport is
//             open, its join answered or not
//   bit 3     this client has invited member 10004 to the stage (an answer from 10004 counts)
//   bit 4     the local user presents the slides (otherwise the host does)
//
// Seeds are in corpus/, frame tokens in room.dict:
//   fuzz_room_dispatch -dict=room.dict corpus-work/ corpus/
#include "RoomDemoLive.h"
#include "RoomNullReceivers.h"
#include "TestWaits.h"

#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "core/settings/AppSettings.h"
#include "platform/UserDefaults.h"
#include "signalling/hub/VLMSocketManage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace roomtest;

roomtest::NullPanels *g_panels = nullptr;
QWebSocketServer *g_room = nullptr;
VLMSocketManage *g_hub = nullptr;
UserSession *g_session = nullptr;
LiveContext *g_live = nullptr;

void setUpSession(std::uint8_t scene)
{
    static const char *const users[] = {kViewer, kHost, kCompere, kSpeaker};
    const int role = scene & 3;
    UserModel user;
    user.user_id = QLatin1String(users[role]);
    g_session->setUsermodel(user);
    g_live->setLiveInfo(demoLive(false), user.user_id);
    g_live->setSelfIsHost(role == 1);
    g_live->setIsCompere(role == 2);
    g_live->setIsSpeaker(role == 3);
}

// Waits until the hub's transport is open to the silent room; ends the run when that is not possible.
void waitUntilOpen()
{
    VLMSocketManage *hub = g_hub;
    QElapsedTimer clock;
    clock.start();
    while (!(hub->connection() && hub->connection()->isOpen())) {
        if (clock.elapsed() > TestSupport::timeoutMs()) {
            std::fputs("fuzz_room_dispatch: the local room server cannot be reached\n", stderr);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A new transport to the silent room: its first join reply is a first join.
void connectHub()
{
    g_hub->initSocket();
    waitUntilOpen();
}

// The transport was joined once and has reopened: its next own join reply answers a rejoin.
void awaitRejoinAnswer()
{
    VLMSocketManage *hub = g_hub;
    if (hub->connection() && hub->connection()->isAwaitingJoin() && hub->connection()->joinedBefore())
        return;
    if (!hub->connection() || !hub->connection()->isOpen())
        connectHub();
    if (!hub->connection()->joinedBefore())
        hub->didReceiveData(
            QStringLiteral(R"({"code":200,"action":"join_room","data":{"room_member_info":{"uasid":1}}})"), 0);
    hub->connection()->creatWebSocke();
    waitUntilOpen();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.room.*=false"));
    // Settings of this run only.
    QStandardPaths::setTestModeEnabled(true);
    UserDefaults::standard().clear();

    // A room server that takes every frame and answers none.
    g_room = new QWebSocketServer(QStringLiteral("silent room"), QWebSocketServer::NonSecureMode);
    if (!g_room->listen(QHostAddress::LocalHost)) {
        std::fputs("fuzz_room_dispatch: cannot listen on 127.0.0.1\n", stderr);
        std::abort();
    }
    QObject::connect(g_room, &QWebSocketServer::newConnection, g_room, [] {
        while (QWebSocket *socket = g_room->nextPendingConnection())
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    });
    AppSettings::setValue(AppSettings::kRoomHost, QStringLiteral("127.0.0.1:%1").arg(g_room->serverPort()));

    g_session = new UserSession;
    g_live = new LiveContext;
    setUpSession(0);
    g_hub = new VLMSocketManage(*g_live, *g_session); // one hub for the whole run, as one live
    VLMSocketManage *hub = g_hub;
    hub->setAlertPresenter(std::make_unique<roomtest::AnsweringPresenter>());
    // No timer may fire during a run: every input sees the same transport.
    VLMSocketConnection::Timing timing;
    timing.connectTimeoutMs = 24 * 3600 * 1000;
    timing.retryDelayMs = 24 * 3600 * 1000;
    timing.pingIntervalMs = 24 * 3600 * 1000;
    hub->setConnectionTiming(timing);
    g_panels = new roomtest::NullPanels;
    g_panels->attach(hub);
    hub->setRoomID(QLatin1String(kRoomId));
    connectHub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t scene = data[0];
    VLMSocketManage *hub = g_hub;
    // The session is set again for every input: speaker changes write to it.
    setUpSession(scene);
    if (scene & 4)
        awaitRejoinAnswer();
    else if (!hub->connection() || !hub->connection()->isOpen())
        connectHub();
    if (scene & 8)
        hub->socketSendInviteInteractToUserID(QLatin1String(kGuest));
    hub->setCurrentSpeakID((scene & 16) ? g_session->usermodel()->user_id : QLatin1String(kHost));
    hub->didReceiveData(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1)),
                        0);
    // What the hub answered goes out to the silent room, so nothing piles up.
    QCoreApplication::processEvents();
    return 0;
}
