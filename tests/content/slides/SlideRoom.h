// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The set-up the slide and materials tests share: a stand-in, the client's session as one demo user of live 501
// (CDN signing data included), and a console in the live's room whose slide show is the content library's, handed
// the console's live and that session.

#include "content/slides/VLMSlideShowViewController.h"

#include "console/VLMMainViewController.h"
#include "core/session/PZSingleton.h"
#include "signalling/hub/VLMSocketManage.h"

#include "../../signalling/common/RoomDemoLive.h"
#include "RecordingAlerts.h"
#include "RoomPeer.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QPointer>
#include <QTest>

namespace roomtest {

struct SlideRoom {
    standin::Standin standin;
    UserSession session;
    QJsonObject demo;
    TestSupport::RecordingAlerts alerts;
    QPointer<VLMMainViewController> console;

    // The console and its room hub read the signed-in user and the live from the global: it forwards to this session.
    SlideRoom() { PZSingleton::getInstance()->setSession(&session); }
    ~SlideRoom() { PZSingleton::getInstance()->setSession(nullptr); }
    SlideRoom(const SlideRoom &) = delete;
    SlideRoom &operator=(const SlideRoom &) = delete;

    void start()
    {
        QVERIFY(TestSupport::startStandin(standin));
        demo = standin.data();
        PZSingleton::getInstance()->setAlertPresenter(&alerts);
    }

    void reset()
    {
        delete console.data(); // its room hub goes with it
        standin.data() = demo;
        standin.http().clearFaults();
        standin.http().clearRequests();
        standin::StandinRoom::of(standin)->clearFrames();
        alerts.texts.clear();
    }

    // The user signed in, with the roles of live 501 in the live the next console takes over.
    void logInAs(const QString &userId)
    {
        TestSupport::signInAs(standin, session, userId);
        PZSingleton *global = PZSingleton::getInstance();
        global->setLiveInfo(demoLive(true));
        global->setSelfIsHost(userId == QLatin1String(kHost));
        global->setIsCompere(userId == QLatin1String(kCompere));
    }

    // The console of the logged-in user, in the live's room: the console joins once the connection opens, as in
    // a live, and then pulls the room's layout.
    void enterRoom()
    {
        console = new VLMMainViewController(PZSingleton::getInstance()->session(), nullptr);
        VLMConsolePanels panels;
        panels.makeSlideShow = [this](QWidget *parent, VLMSocketManage &hub, LiveContext &live) {
            return VLMSlideShowViewController::makeForConsole(parent, hub, live, session);
        };
        console->setPanels(panels);
        console->resize(1280, 800);
        VLMSocketManage *hub = &console->hub();
        VLMSocketConnection::Timing timing;
        timing.retryDelayMs = 200;
        hub->setConnectionTiming(timing);
        hub->setDelegate(console);
        hub->initSocket();
        WAIT_VERIFY(hub->socketIsConnected());
        const QString self = session.usermodel()->user_id;
        WAIT_VERIFY(!standin::StandinRoom::of(standin)->framesOf(self, QStringLiteral("pull_layout_sync")).isEmpty());
        QCOMPARE(standin::StandinRoom::of(standin)->framesOf(self, QStringLiteral("join_room")).size(), 1);
    }

    [[nodiscard]] VLMSlideShowViewController *pane() const
    {
        return console ? dynamic_cast<VLMSlideShowViewController *>(console->slideShowVC()) : nullptr;
    }

    [[nodiscard]] static QString cdn(const QString &path) { return PZSingleton::getInstance()->getCDNURLWithURL(path); }
};

} // namespace roomtest
