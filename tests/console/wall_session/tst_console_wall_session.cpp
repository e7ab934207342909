// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The wall's sessions without any widget (a core application, a view that records what it is told): the tile order
// and main-tile rules, the cloud entry over a fake client, and the older path's stage tiles over a fake stack.
#include "console/wall/CloudWallSession.h"
#include "console/wall/LegacyWallSession.h"

#include "core/models/MemberId.h"
#include "core/session/PZSingleton.h"

#include "FakeAvClients.h"
#include "RecordingAlerts.h"
#include "TestSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using TestSupport::FakeCloudAvClient;
using TestSupport::FakeLegacyAvStack;

namespace {

const QString kOwn = QStringLiteral("10001");

// Records the calls a session makes on its view, one line each.
struct RecordingView : WallSessionView {
    QStringList calls;
    void tileAdded(const WallTile &tile) override
    {
        calls << QStringLiteral("add %1%2").arg(tile.key, tile.isMain ? QStringLiteral("*") : QString());
    }
    void tileRemoved(const QString &key) override { calls << QStringLiteral("remove ") + key; }
    void layoutTiles() override { calls << QStringLiteral("layout"); }
    QWidget *tileContent(const QString &) const override { return nullptr; }
    void setTileVoice(const QString &key, int level) override
    {
        calls << QStringLiteral("voice %1 %2").arg(key).arg(level);
    }
    void setTileNet(const QString &key, long quality) override
    {
        calls << QStringLiteral("net %1 %2").arg(key).arg(quality);
    }
    void setTileVideoOn(const QString &key, bool on) override
    {
        calls << QStringLiteral("video %1 %2").arg(key).arg(on);
    }
    void setTileDeviceInfo(const QString &key, const QJsonObject &) override
    {
        calls << QStringLiteral("device ") + key;
    }
    void setTileMute(const QString &key, bool shown) override
    {
        calls << QStringLiteral("mute %1 %2").arg(key).arg(shown);
    }
    void setTileCameraCover(const QString &key, bool shown) override
    {
        calls << QStringLiteral("cover %1 %2").arg(key).arg(shown);
    }
    void setTileRenderView(const QString &key, QWidget *) override { calls << QStringLiteral("render ") + key; }
    bool tileRenderViewShown(const QString &) const override { return false; }
    void dropTileRenderView(const QString &key) override { calls << QStringLiteral("drop ") + key; }
    QWidget *renderViewParent() override { return nullptr; }
    void showProgress() override { calls << QStringLiteral("progress"); }
    void dismissProgress() override { calls << QStringLiteral("dismiss"); }
    QObject *sheetWindow() const override { return nullptr; }
    void pickScreenSource(std::function<void(const std::optional<av::ScreenCaptureSource> &)>) override
    {
        calls << QStringLiteral("pick");
    }
};

QStringList mainMarked(const WallSession &session)
{
    QStringList out;
    for (const WallTile &tile : session.tiles())
        out << tile.key + (tile.isMain ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

class TstConsoleWallSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::useTestSettings();
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
    }

    // Order, main tile and what the view is told: a share is never main when made, removing the main tile promotes
    // the first remaining one, removing a member takes its camera and share tiles.
    void tilesAndMain()
    {
        openLive(kOwn, QStringLiteral("1"));
        RecordingView view;
        CloudWallSession session(nullptr, view, m_live, m_session);
        session.addShareTile(QStringLiteral("1"));
        session.addCameraTile(QStringLiteral("1"));
        session.addCameraTile(QStringLiteral("1"));
        session.addCameraTile(QStringLiteral("2"));
        QCOMPARE(mainMarked(session), (QStringList{"1SubStream", "1*", "2"}));
        session.removeUserTiles(QStringLiteral("1"));
        QCOMPARE(mainMarked(session), QStringList{"2*"});
        QCOMPARE(view.calls, (QStringList{"add 1SubStream", "layout", "add 1*", "layout", "layout", "add 2", "layout",
                                          "remove 1", "remove 1SubStream", "layout"}));
        session.makeMain(QStringLiteral("none"));
        session.setMain(0);
        QCOMPARE(mainMarked(session), QStringList{"2*"});
    }

    // Entering as host without a widget: the own tile is main and its marks reach the view by key; a report for a
    // member without a tile reaches nobody, and a tile's member that a volume report leaves out is silent (its
    // earlier level does not stay on the tile).
    void cloudEntry()
    {
        openLive(QStringLiteral("10002"), QStringLiteral("1"));
        RecordingView view;
        FakeCloudAvClient client;
        CloudWallSession session(&client, view, m_live, m_session);
        session.start();
        QCOMPARE(client.delegate(), &session);
        session.onUserVideoAvailable(QStringLiteral("20"), true);
        QCOMPARE(session.count(), 0);
        session.onEnterRoom(0);
        QVERIFY(session.isEnterRoom());
        QCOMPARE(session.keys(), (QStringList{"10002", "20"}));
        view.calls.clear();
        session.onUserVoiceVolume({{QString(), 60}, {QStringLiteral("20"), 70}}, 70);
        session.onUserVoiceVolume({{QString(), 60}, {QStringLiteral("99"), 10}}, 60);
        session.onNetworkQuality({QString(), 2}, {{QStringLiteral("20"), 5}});
        session.disabledCamera();
        QCOMPARE(view.calls, (QStringList{"voice 10002 60", "voice 20 70", "voice 10002 60", "voice 20 0", "net 20 5",
                                          "net 10002 2", "video 10002 0"}));
        session.exitLive();
        QVERIFY(!client.delegate());
    }

    // The sound of a member follows the room's rule for the wall: a member off stage is muted as soon as its sound is
    // reported, heard once it comes on stage (named as the member list spells it) and muted again when it leaves.
    void onlyTheStageIsHeard()
    {
        openLive(QStringLiteral("10002"), QStringLiteral("1"));
        RecordingView view;
        FakeCloudAvClient client;
        CloudWallSession session(&client, view, m_live, m_session);
        QSet<QString> onStage{QStringLiteral("30")};
        session.setStagePolicy([&onStage](const QString &userId) { return onStage.contains(userId); });
        session.start();
        session.onEnterRoom(0);
        session.onUserAudioAvailable(QStringLiteral("20"), true);
        session.onUserAudioAvailable(QStringLiteral("30"), true);
        QCOMPARE(client.remoteAudioMuted, (QHash<QString, bool>{{"20", true}, {"30", false}}));

        onStage.insert(QStringLiteral("20"));
        session.applyStageRuleTo(QStringLiteral("020"));
        QCOMPARE(client.remoteAudioMuted.value(QStringLiteral("20")), false);
        onStage.remove(QStringLiteral("20"));
        session.applyStageRuleTo(QStringLiteral("20"));
        QCOMPARE(client.remoteAudioMuted.value(QStringLiteral("20")), true);
        session.applyStageRuleTo(QStringLiteral("10002")); // the own sound is never played here
        QVERIFY(!client.remoteAudioMuted.contains(QStringLiteral("10002")));
        session.exitLive();
    }

    // The room and the audio/video engine write one member's id in their own ways: whatever the room's spelling, its
    // marks, stage changes and departures reach the tiles the engine's reports made, and the older path keeps one
    // tile per stream, not one per spelling.
    void tilesFollowTheIdRule_data()
    {
        QTest::addColumn<QByteArray>("fromRoom"); // the member 10001 as the room's JSON writes it
        QTest::newRow("as the engine") << QByteArray(R"("10001")");
        QTest::newRow("leading zero") << QByteArray(R"("010001")");
        QTest::newRow("leading space") << QByteArray(R"(" 10001")");
        QTest::newRow("a number") << QByteArray("10001");
    }
    void tilesFollowTheIdRule()
    {
        QFETCH(QByteArray, fromRoom);
        const QString spelled =
            MemberId::text(QJsonDocument::fromJson("[" + fromRoom + "]").array().first()); // as the hub reads it
        const QString member = QStringLiteral("10001");
        openLive(QStringLiteral("10002"), QStringLiteral("1"));
        RecordingView view;
        FakeCloudAvClient client;
        CloudWallSession cloud(&client, view, m_live, m_session);
        cloud.start();
        cloud.onEnterRoom(0);
        cloud.onUserVideoAvailable(member, true);
        QCOMPARE(cloud.keys(), (QStringList{"10002", member}));
        view.calls.clear();
        cloud.updataUserDeviceInfoWith(QJsonObject(), spelled);
        cloud.removeUserTiles(spelled);
        cloud.showRemoteCameraIfAvailable(spelled); // back on stage: its picture is still there
        cloud.showRemoteCameraIfAvailable(QStringLiteral("010002")); // the own tile is never a remote one
        QCOMPARE(view.calls, (QStringList{"device 10001", "remove 10001", "layout", "add 10001", "layout"}));
        cloud.exitLive();

        openLive(QStringLiteral("10003"), QStringLiteral("0"));
        FakeLegacyAvStack stack;
        LegacyWallSession legacy(stack, nullptr, view, m_live, m_session);
        legacy.start();
        stack.complete();
        const QString code = spelled + QStringLiteral("_camera");
        legacy.showStageTileWithUserID(spelled, true, true);
        legacy.showStageTileWithUserID(member, false, true); // the member list spells it as the engine does
        view.calls.clear();
        legacy.upAudioFromIDs({av::LegacyEndpoint{member}});
        QCOMPARE(legacy.keys(), QStringList{code});
        QCOMPARE(view.calls, QStringList{QStringLiteral("mute %1 0").arg(code)});
        legacy.removeUserTiles(member);
        QCOMPARE(legacy.count(), 0);
    }

    // The older path's tiles under stream codes: marks for a member without a tile reach nobody, a stage tile is
    // made main on an empty wall and carries its marks, the member's removal takes it.
    void legacyStreamTiles()
    {
        openLive(QStringLiteral("10003"), QStringLiteral("0"));
        RecordingView view;
        FakeLegacyAvStack stack;
        LegacyWallSession session(stack, nullptr, view, m_live, m_session);
        session.start();
        QVERIFY(stack.calls.value(0).startsWith(QLatin1String("joinRoom")));
        stack.complete();
        QVERIFY(session.isJoinRoomSuccess());
        view.calls.clear();
        session.upAudioFromIDs({av::LegacyEndpoint{QStringLiteral("10004")}}); // no tile yet: nothing
        session.showStageTileWithUserID(QStringLiteral("10004"), true, false);
        QCOMPARE(view.calls,
                 (QStringList{"add 10004_camera*", "cover 10004_camera 1", "mute 10004_camera 0", "layout"}));
        session.removeUserTiles(QStringLiteral("10004"));
        QCOMPARE(session.count(), 0);
    }

private:
    // The user and the live the sessions are handed, as the console hands its own.
    void openLive(const QString &ownId, const QString &cloud)
    {
        UserModel user;
        user.user_id = ownId;
        m_session.setUsermodel(user);
        LiveDetailModel detail;
        detail.video.room_id = QStringLiteral("880501");
        detail.setupview.is_trtc = cloud;
        LecturerModel host;
        host._id = QStringLiteral("10002");
        detail.zhubo.append(host);
        m_live.setLiveInfo(detail, ownId);
        m_live.setSelfIsHost(ownId == host._id);
    }

    UserSession m_session;
    LiveContext m_live;
    TestSupport::RecordingAlerts m_alerts;
};

QTEST_GUILESS_MAIN(TstConsoleWallSession)
#include "tst_console_wall_session.moc"
