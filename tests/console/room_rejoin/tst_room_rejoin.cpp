// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Commands given on a live console while the stand-in has dropped its room connection: a paid gift waits and
// reaches another member once the room is rejoined (its success shown only then), or its giver is told when the live
// closes first; a stage invitation accepted meanwhile is asked again once the room says it still stands; a raised
// hand, a survey's publication and a deck's release are refused with the console's notice and change nothing, here
// or in the room. Chat written by others meanwhile is shown once the room is rejoined.
#include "console/VLMMainViewController.h"
#include "console/bar/LiveBottomToolsViewController.h"
#include "console/stage/VLMStageController.h"
#include "content/slides/VLMSlideListViewController.h"
#include "core/session/PZSingleton.h"
#include "core/ui/HNQProgressHUD.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "interaction/gifts/VLMGiftPlayer.h"
#include "interaction/gifts/VLMGiftViews.h"
#include "interaction/surveys/VLMSurveyListController.h"
#include "signalling/hub/VLMSocketManage.h"

#include "../../content/slides/RoomPeer.h"
#include "../../signalling/common/RoomDemoLive.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinLives.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <limits>

using standin::StandinRoom;

namespace {

QString hudText()
{
    return HNQProgressHUD::shared() ? HNQProgressHUD::shared()->titleLabel()->text() : QString();
}

QStringList queuedGifts()
{
    QStringList names;
    for (const VLMAnimationModel &gift : VLMAnimationArrModel::getInstance()->giftArr())
        names << gift.giftName;
    return names;
}

QStringList surveyStates(const QList<VLMSurveyModel> &surveys)
{
    QStringList ids;
    for (const VLMSurveyModel &s : surveys)
        ids << s._id + QLatin1Char(s.published() ? '+' : '-');
    return ids;
}

// Keeps the invitation for the test to answer, and writes down the alerts.
class HeldInvitation : public VLMStageSheets {
public:
    std::function<void(int)> answer;
    QStringList alerts;
    void presentInvitation(const QString &, QWidget *, std::function<void(int)> answered) override
    {
        answer = std::move(answered);
    }
    void endInvitation() override { answer = nullptr; }
    void showAlert(const QString &text, QWidget *) override { alerts.append(text); }
};

// Writes down every sheet the application shows, with the progress overlay's text at that moment and whether it is
// on a window, and answers it at once.
struct SheetLog : AlertPresenter {
    struct Shown {
        AlertSheet sheet;
        QString hud;
        bool onWindow = false;
    };
    QList<Shown> shown;
    void present(const AlertSheet &sheet, QObject *window, std::function<void(int)> answered) override
    {
        shown.append({sheet, hudText(), window != nullptr});
        if (answered)
            answered(0);
    }
    void showErrorToast(const QString &) override { }
};

const QString kGiftWaits = QStringLiteral("房间正在重连，礼物将在重连后送出");
const QString kGiftNotDelivered = QStringLiteral("礼物“鲜花”（10 V币）已赠送并扣费，但未能送到直播间");

QJsonObject peerCommand(int cmd, const QString &to)
{
    return {{QStringLiteral("target"), QJsonArray{to}},
            {QStringLiteral("raw"), QJsonObject{{QStringLiteral("cmd"), cmd}, {QStringLiteral("msg"), QString()}}}};
}

QList<int> peerCommandsReceived(const roomtest::RoomPeer &peer)
{
    QList<int> cmds;
    for (const QJsonObject &m : peer.messages(QStringLiteral("send_to_room_member")))
        cmds.append(m[QStringLiteral("data")][QStringLiteral("raw")][QStringLiteral("cmd")].toInt());
    return cmds;
}

} // namespace

class TstRoomRejoin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Notices stay until the next one replaces them: the test reads them whenever it gets there.
        HNQProgressHUD::setRemoveAfterMs(std::numeric_limits<int>::max());
        QVERIFY(TestSupport::startStandin(m_standin));
        m_room = StandinRoom::of(m_standin);
        // The API client and the panels (gifts, surveys, slides) still take the user, the token and the alerts
        // through the global: it forwards to this session, as in the application.
        PZSingleton::getInstance()->setSession(&m_session);
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }
    void cleanupTestCase()
    {
        PZSingleton::getInstance()->setSession(nullptr);
        PZSingleton::getInstance()->setAlertPresenter(nullptr);
    }

    void cleanup()
    {
        delete m_main.data(); // its room hub goes with it
        m_room->clearFrames();
        m_standin.http().clearRequests();
        VLMAnimationArrModel::getInstance()->clearSilently();
    }

    void paidGiftWaitsForTheRoomAndTheHandIsRefused()
    {
        roomtest::RoomPeer other(m_standin, QStringLiteral("10004"));
        VLMGiftView *gifts = giftPanelBeside(other);
        QVERIFY(gifts);
        // The bar gets the console's live and the session the console itself was signed in with (the global's).
        auto *bar =
            new LiveBottomToolsViewController(m_main->liveContext(), PZSingleton::getInstance()->session(), m_main);
        bar->setRoom(&hub());
        WAIT_VERIFY(ownStage() == VLMOnlineUserModel::Idle);

        dropRoom();
        // The gift is paid; its room broadcast waits, and no success is shown: a plain notice says it waits.
        gifts->sendGiftWith(gifts->dataSource().at(0));
        WAIT_COMPARE(m_session.usermodel()->availablescore, QStringLiteral("490"));
        QCOMPARE(hudText(), kGiftWaits);
        QCOMPARE(HNQProgressHUD::shared()->tagImageName(), QString());
        QVERIFY(queuedGifts().isEmpty());
        // The hand is refused at once and stays down.
        bar->btn_upHandClick();
        QCOMPARE(hudText(), QStringLiteral("房间正在重连，请稍后再试"));
        QCOMPARE(ownStage(), int(VLMOnlineUserModel::Idle));
        TestSupport::quietWindow(100);
        QVERIFY(other.messages(QStringLiteral("send_to_all_room_member")).isEmpty());

        // Rejoined: the other member gets the gift once, the giver sees it and its success now; the hand was never
        // raised.
        hub().connection()->threeMinConnect();
        WAIT_COMPARE(hudText(), QStringLiteral("赠送成功"));
        QCOMPARE(HNQProgressHUD::shared()->tagImageName(), QStringLiteral("success"));
        WAIT_COMPARE(other.messages(QStringLiteral("send_to_all_room_member")).size(), 1);
        const QJsonObject raw = other.messages(QStringLiteral("send_to_all_room_member"))
                                    .first()[QStringLiteral("data")][QStringLiteral("raw")]
                                    .toObject();
        QCOMPARE(raw[QStringLiteral("cmd")].toInt(), 3009);
        QCOMPARE(raw[QStringLiteral("data")][QStringLiteral("giftName")].toString(), QStringLiteral("鲜花"));
        WAIT_COMPARE(queuedGifts(), QStringList{QStringLiteral("鲜花")});
        TestSupport::quietWindow(200);
        QCOMPARE(other.messages(QStringLiteral("send_to_all_room_member")).size(), 1);
        QCOMPARE(queuedGifts(), QStringList{QStringLiteral("鲜花")});
        QVERIFY(m_room->framesOf(QLatin1String(roomtest::kViewer), QStringLiteral("grab_mic")).isEmpty());
        QCOMPARE(ownStage(), int(VLMOnlineUserModel::Idle));

        // The room works as before: the hand goes up.
        bar->btn_upHandClick();
        WAIT_COMPARE(ownStage(), int(VLMOnlineUserModel::HandRaised));
    }

    // A paid gift waits for the rejoin, and the live closes first: the giver is told that it was paid and did not
    // reach the room, in the one sheet that ends the live (or, when the user leaves, in an alert that outlives the
    // console); no success is shown and nobody in the room gets it.
    void paidGiftLostWithTheLiveIsTold_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("message"); // of the one sheet shown
        QTest::newRow("rejoin given up") << "given up"
                                         << "与服务器断开连接";
        QTest::newRow("rejoin refused") << "join refused"
                                        << "加入房间失败，请稍后再试\n\n" + kGiftNotDelivered;
        QTest::newRow("user leaves the live") << "left" << kGiftNotDelivered;
    }
    void paidGiftLostWithTheLiveIsTold()
    {
        QFETCH(QString, closing);
        QFETCH(QString, message);
        SheetLog sheets;
        PZSingleton::getInstance()->setAlertPresenter(&sheets);
        const auto restore = qScopeGuard([this] { PZSingleton::getInstance()->setAlertPresenter(&m_alerts); });
        roomtest::RoomPeer other(m_standin, QStringLiteral("10004"));
        VLMGiftView *gifts = giftPanelBeside(other);
        QVERIFY(gifts);

        dropRoom();
        gifts->sendGiftWith(gifts->dataSource().at(0));
        WAIT_COMPARE(hudText(), kGiftWaits);
        QCOMPARE(hub().keptActions(), QStringList{QStringLiteral("send_to_all_room_member")});

        if (closing == QLatin1String("given up")) {
            // Every attempt left is refused at the handshake, until the connection gives up.
            m_room->refuseNextHandshakes(
                int(VLMSocketConnection::kLastAttempt - hub().connection()->connectCount() + 1));
            VLMSocketConnection::Timing timing = hub().connection()->timing();
            timing.retryDelayMs = 10;
            hub().connection()->setTiming(timing);
            hub().connection()->threeMinConnect();
        } else if (closing == QLatin1String("join refused")) {
            m_room->failNextJoin(403, QString());
            hub().connection()->threeMinConnect();
        } else {
            m_main->closeLive();
        }
        WAIT_VERIFY(m_main->hasLeft());
        TestSupport::quietWindow(200);
        QCOMPARE(sheets.shown.size(), 1);
        const SheetLog::Shown &told = sheets.shown.first();
        QCOMPARE(told.sheet.message, message);
        if (closing == QLatin1String("given up"))
            QCOMPARE(told.sheet.informative, kGiftNotDelivered);
        QCOMPARE(told.hud, closing == QLatin1String("left") ? QString() : kGiftWaits);
        if (closing == QLatin1String("left"))
            QVERIFY(!told.onWindow); // it stays when the console's window closes
        QVERIFY(queuedGifts().isEmpty());
        QVERIFY(other.messages(QStringLiteral("send_to_all_room_member")).isEmpty());
        QVERIFY(
            m_room->framesOf(QLatin1String(roomtest::kViewer), QStringLiteral("send_to_all_room_member")).isEmpty());
    }

    // An invitation accepted while the room rejoins cannot reach the host yet: the member is asked again once the
    // room is back, and only if the room still shows the invitation. One withdrawn meanwhile is not asked again, and
    // a sheet left open across the drop is ended: either way the member is told and goes on no stage.
    void invitationDuringTheDropIsAskedAgainWhileItStands_data()
    {
        QTest::addColumn<bool>("accepted"); // during the drop; otherwise the sheet stays open
        QTest::addColumn<bool>("withdrawn"); // by the host during the drop
        QTest::newRow("accepted, still pending") << true << false;
        QTest::newRow("accepted, withdrawn meanwhile") << true << true;
        QTest::newRow("left open, withdrawn meanwhile") << false << true;
    }
    void invitationDuringTheDropIsAskedAgainWhileItStands()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, withdrawn);
        const QString viewer = QLatin1String(roomtest::kViewer);
        roomtest::RoomPeer host(m_standin, QLatin1String(roomtest::kHost));
        HeldInvitation *sheets = invitedBy(host);
        QVERIFY(sheets);

        dropRoom();
        HNQProgressHUD::dismiss();
        if (accepted) {
            std::exchange(sheets->answer, nullptr)(0); // "接受"
            QCOMPARE(hudText(), QStringLiteral("房间正在重连，重连后将再次请您回复互动邀请"));
            QCOMPARE(HNQProgressHUD::shared()->tagImageName(), QString());
            QCOMPARE(ownStage(), int(VLMOnlineUserModel::Invited));
        }
        if (withdrawn) {
            // What the host's client sends (the withdrawal reaches nobody: the member is not connected).
            host.send(QStringLiteral("send_to_room_member"),
                      peerCommand(RoomWire::cmdOf(RoomMessage::CancelInvite), viewer));
            host.send(QStringLiteral("invite_mic_cancel"), QJsonObject{{QStringLiteral("target"), viewer}});
            WAIT_COMPARE(m_room->framesOf(QLatin1String(roomtest::kHost), QStringLiteral("invite_mic_cancel")).size(),
                         1);
        }
        hub().connection()->threeMinConnect();
        WAIT_VERIFY(!hub().isRejoining());

        if (!withdrawn) {
            // Asked again; this time the acceptance reaches the host and the member is on stage.
            WAIT_VERIFY(bool(sheets->answer));
            std::exchange(sheets->answer, nullptr)(0);
            WAIT_COMPARE(peerCommandsReceived(host), QList<int>{RoomWire::cmdOf(RoomMessage::AgreeInvite)});
            QCOMPARE(ownStage(), int(VLMOnlineUserModel::OnStage));
            QVERIFY(sheets->alerts.isEmpty());
            return;
        }
        WAIT_COMPARE(sheets->alerts, QStringList{QStringLiteral("互动邀请已在房间重连期间结束，您未加入视频互动")});
        QVERIFY(!sheets->answer);
        TestSupport::quietWindow(200);
        QVERIFY(peerCommandsReceived(host).isEmpty());
        QVERIFY(m_room->framesOf(viewer, QStringLiteral("send_to_room_member")).isEmpty());
        QCOMPARE(ownStage(), int(VLMOnlineUserModel::Idle));
    }

    void decliningAnInvitationWaitsForTheRoom()
    {
        roomtest::RoomPeer host(m_standin, QLatin1String(roomtest::kHost));
        HeldInvitation *sheets = invitedBy(host);
        QVERIFY(sheets);

        // Declined during the drop: the member is idle at once and the host hears of it once the room is rejoined.
        dropRoom();
        HNQProgressHUD::dismiss();
        std::exchange(sheets->answer, nullptr)(1); // "拒绝"
        QCOMPARE(ownStage(), int(VLMOnlineUserModel::Idle));
        QCOMPARE(hudText(), QString());
        QCOMPARE(hub().keptActions(), QStringList{QStringLiteral("send_to_room_member")});
        hub().connection()->threeMinConnect();
        WAIT_VERIFY(!hub().isRejoining());
        WAIT_COMPARE(m_room->framesOf(QLatin1String(roomtest::kViewer), QStringLiteral("send_to_room_member")).size(),
                     1);
        const QJsonObject params =
            m_room->framesOf(QLatin1String(roomtest::kViewer), QStringLiteral("send_to_room_member"))
                .first()
                .object.value(QStringLiteral("params"))
                .toObject();
        QCOMPARE(params.value(QStringLiteral("target")).toArray(), QJsonArray{QLatin1String(roomtest::kHost)});
        QCOMPARE(params.value(QStringLiteral("raw"))[QStringLiteral("cmd")].toInt(),
                 RoomWire::cmdOf(RoomMessage::RejectInvite));
        // The host hears of it and withdraws the invitation in the room.
        WAIT_COMPARE(peerCommandsReceived(host), QList<int>{RoomWire::cmdOf(RoomMessage::RejectInvite)});
        host.send(QStringLiteral("invite_mic_cancel"),
                  QJsonObject{{QStringLiteral("target"), QLatin1String(roomtest::kViewer)}});
        WAIT_COMPARE(ownStage(), int(VLMOnlineUserModel::Idle));
    }

    void surveyAndDeckReleaseAreRefused()
    {
        enterRoomAs(QLatin1String(roomtest::kHost));
        VLMSurveyListController *surveys = VLMSurveyListController::addSurveyList(
            m_main, hub(), PZSingleton::getInstance()->session(), m_main->liveContext());
        WAIT_COMPARE(surveyStates(surveys->dataSource()), (QStringList{"601+", "602-"}));
        auto *decks = new VLMSlideListViewController(m_main);
        decks->setRoom(&hub());
        hub().setSlideListReceiver(decks);
        decks->setSelfUserModel(*m_session.usermodel());
        decks->setLiveInfo(*m_main->liveContext().liveInfo());
        decks->setLiveID(QStringLiteral("501"));
        decks->show();
        WAIT_COMPARE(decks->dataAry().size(), 2);

        dropRoom();
        surveys->cellAt(1)->releaseBtnClick();
        QCOMPARE(hudText(), QStringLiteral("房间正在重连，请稍后再试"));
        QCOMPARE(surveyStates(surveys->dataSource()), (QStringList{"601+", "602-"}));
        QCOMPARE(surveys->cellAt(1)->releaseBtn()->text(), QStringLiteral("发布"));
        HNQProgressHUD::dismiss();
        decks->cellViewActionButtonClickWithMode(decks->dataAry().first());
        QCOMPARE(hudText(), QStringLiteral("房间正在重连，请稍后再试"));
        QCOMPARE(hub().currentSpeakID(), QString());

        // Rejoined: nothing of either reached the server or the room.
        hub().connection()->threeMinConnect();
        WAIT_VERIFY(!hub().isRejoining());
        TestSupport::quietWindow(200);
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v2/editsurveyisshow")).isEmpty());
        QCOMPARE(releases(), 0);
        QVERIFY(m_room->framesOf(QLatin1String(roomtest::kHost), QStringLiteral("send_to_all_room_member")).isEmpty());
        QVERIFY(m_room->framesOf(QLatin1String(roomtest::kHost), QStringLiteral("push_layout_sync")).isEmpty());

        // Given again in the rejoined room, both go through.
        surveys->cellAt(1)->releaseBtnClick();
        WAIT_COMPARE(m_room->framesOf(QLatin1String(roomtest::kHost), QStringLiteral("send_to_all_room_member")).size(),
                     1);
        decks->cellViewActionButtonClickWithMode(decks->dataAry().first());
        WAIT_COMPARE(m_room->framesOf(QLatin1String(roomtest::kHost), QStringLiteral("push_layout_sync")).size(), 1);
        QCOMPARE(releases(), 1);
    }

    // Chat written by another member while the room was dropped never came live: once the room is rejoined the
    // console asks for the history page and shows what it had not shown, in order, once.
    void chatWrittenDuringTheDropIsShownAfterTheRejoin()
    {
        roomtest::RoomPeer other(m_standin, QStringLiteral("10004"));
        enterRoomAs(QLatin1String(roomtest::kViewer));
        QVERIFY(other.join(QLatin1String(roomtest::kRoomId)));
        m_main->initChatViewController();
        const auto shown = [this] {
            QStringList texts;
            for (const TopicMessageModel &m : m_main->chatVC()->dataArray())
                texts << m.content;
            return texts;
        };
        const auto say = [&other](const QString &text) {
            other.send(QStringLiteral("push_message_text"), QJsonObject{{QStringLiteral("message"), text}});
        };
        say(QStringLiteral("一"));
        WAIT_COMPARE(shown(), QStringList{QStringLiteral("一")});

        dropRoom();
        say(QStringLiteral("二"));
        say(QStringLiteral("三"));
        WAIT_COMPARE(m_room->framesOf(QStringLiteral("10004"), QStringLiteral("push_message_text")).size(), 2);
        QCOMPARE(shown(), QStringList{QStringLiteral("一")});
        hub().connection()->threeMinConnect();
        WAIT_COMPARE(shown(), (QStringList{"一", "二", "三"}));
        say(QStringLiteral("四"));
        WAIT_COMPARE(shown(), (QStringList{"一", "二", "三", "四"}));
        TestSupport::quietWindow(200);
        QCOMPARE(shown(), (QStringList{"一", "二", "三", "四"}));
    }

private:
    VLMSocketManage &hub() { return m_main->hub(); }

    int releases()
    {
        int count = 0;
        for (const standin::Request &r : m_standin.http().requests())
            count += r.path.startsWith(QLatin1String("/api/v1/filerelease/"));
        return count;
    }

    int ownStage()
    {
        const auto own = hub().getOnlineUserModelWithID(m_session.usermodel()->user_id);
        return own ? own->interactStatus : -1;
    }

    // A console of the user in the live's room. Its connection retries only when the test says.
    void enterRoomAs(const QString &userId)
    {
        TestSupport::setUserField(m_standin, userId, QStringLiteral("availablescore"), QStringLiteral("500"));
        TestSupport::signInAs(m_standin, m_session, userId);
        UserModel user = *m_session.usermodel();
        user.availablescore = QStringLiteral("500");
        m_session.setUsermodel(user);
        m_main = new VLMMainViewController(m_session, nullptr);
        LiveContext &live = m_main->liveContext();
        live.setLiveInfo(roomtest::demoLive(true), userId);
        live.setCurrentLiveID(QStringLiteral("501"));
        live.setSelfIsHost(userId == QLatin1String(roomtest::kHost));
        live.setIsCompere(false);
        m_main->resize(1000, 700);
        VLMSocketConnection::Timing timing;
        timing.connectTimeoutMs = TestSupport::timeoutMs();
        timing.retryDelayMs = 600000;
        hub().setConnectionTiming(timing);
        hub().setDelegate(m_main);
        m_main->connectRoom();
        WAIT_VERIFY(hub().socketIsConnected());
        WAIT_VERIFY(!hub().isRejoining());
    }

    // The viewer's console with its gift panel (its gifts loaded and its animations played), `other` in the room
    // too; null when something of it did not come.
    VLMGiftView *giftPanelBeside(roomtest::RoomPeer &other)
    {
        enterRoomAs(QLatin1String(roomtest::kViewer));
        if (QTest::currentTestFailed() || !other.join(QLatin1String(roomtest::kRoomId)))
            return nullptr;
        new VLMGiftPlayer(m_main);
        auto *gifts =
            new VLMGiftView(PZSingleton::getInstance()->session(), m_main->liveContext(), m_giftPayments, m_main);
        gifts->setRoom(&hub());
        const bool loaded =
            QTest::qWaitFor([gifts] { return gifts->dataSource().size() == 4; }, TestSupport::timeoutMs());
        return loaded ? gifts : nullptr;
    }

    // The viewer in the room with the stage invitation of `host` (another member in the room) held open, as the
    // host's client sends it; null when it did not arrive.
    HeldInvitation *invitedBy(roomtest::RoomPeer &host)
    {
        enterRoomAs(QLatin1String(roomtest::kViewer));
        if (QTest::currentTestFailed() || !host.join(QLatin1String(roomtest::kRoomId)))
            return nullptr;
        auto *sheets = new HeldInvitation;
        m_main->stageController()->setSheets(std::unique_ptr<VLMStageSheets>(sheets));
        if (!QTest::qWaitFor([this] { return m_main->displayVC() != nullptr; }, TestSupport::timeoutMs()))
            return nullptr;
        const QString viewer = QLatin1String(roomtest::kViewer);
        host.send(QStringLiteral("invite_mic"), QJsonObject{{QStringLiteral("target"), viewer}});
        QJsonObject invitation = peerCommand(RoomWire::cmdOf(RoomMessage::InviteInteract), viewer);
        invitation[QStringLiteral("raw")] =
            QJsonObject{{QStringLiteral("cmd"), RoomWire::cmdOf(RoomMessage::InviteInteract)},
                        {QStringLiteral("msg"), QStringLiteral("王主播 邀请您参与视频互动")}};
        host.send(QStringLiteral("send_to_room_member"), invitation);
        if (!QTest::qWaitFor([sheets] { return bool(sheets->answer); }, TestSupport::timeoutMs()))
            return nullptr;
        return ownStage() == VLMOnlineUserModel::Invited ? sheets : nullptr;
    }

    // The stand-in drops the console's room connection; its retry waits.
    void dropRoom()
    {
        m_room->drop(m_session.usermodel()->user_id);
        WAIT_VERIFY(hub().connection()->isRetryPending());
        QVERIFY(hub().isRejoining());
        m_room->clearFrames();
    }

    standin::Standin m_standin;
    UserSession m_session;
    VLMGiftPayments m_giftPayments{m_session}; // outlives the consoles, as the application's
    StandinRoom *m_room = nullptr;
    TestSupport::RecordingAlerts m_alerts;
    QPointer<VLMMainViewController> m_main;
};

QTEST_MAIN(TstRoomRejoin)
#include "tst_room_rejoin.moc"
