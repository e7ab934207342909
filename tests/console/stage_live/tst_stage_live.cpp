// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Two clients on the stand-in, the host's in this process and a member's in a child process: chat both ways with
// history paging; raising the hand, invitation, acceptance, mute, camera off, a dropped connection in the middle, the
// end of the stage time, a refusal, a withdrawal and an invitation over the channel limit; stage and device commands
// from a member who is not entitled to them are ignored.
#include "StageClient.h"
#include "StageMember.h"
#include "core/ui/RemoteImage.h"

#include "Standin.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace stagetest;

namespace {

QJsonObject peerCommand(const QString &target, int cmd, const QString &msg = QString())
{
    QJsonObject raw{{QStringLiteral("cmd"), cmd}};
    if (!msg.isEmpty())
        raw.insert(QStringLiteral("msg"), msg);
    return {{QStringLiteral("action"), QStringLiteral("send_to_room_member")},
            {QStringLiteral("type"), QStringLiteral("room")},
            {QStringLiteral("room_id"), QStringLiteral("880501")},
            {QStringLiteral("params"),
             QJsonObject{{QStringLiteral("target"), QJsonArray{target}}, {QStringLiteral("raw"), raw}}}};
}

} // namespace

class TstStageLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_room = standin::StandinRoom::of(m_standin);

        m_host.open(kHost, kHostName, m_standin.issueTokens(kHost).access);
        WAIT_VERIFY(m_host.enterMediaRoom());
        QCOMPARE(m_host.wall()->videoKeys(), QStringList{kHost});
        m_host.console()->showOnlineList();
        // History for the member to page through: more than one page.
        for (int i = 1; i <= 25; ++i)
            m_host.send(QStringLiteral("历史 %1").arg(i));
        WAIT_COMPARE(m_host.chat()->dataArray().size(), 25);
        QVERIFY(m_host.chat()->inputError().isEmpty());

        QVERIFY(m_member.start(m_standin));
        WAIT_VERIFY(hostStatuses(kMember) == QStringList{"1"});
        WAIT_VERIFY(statuses(m_member.state(), kHost) == QStringList{"3"});
        WAIT_VERIFY(!texts(m_member.state(), "media").isEmpty());
        m_member.command(QStringLiteral("enter"));
        m_member.command(QStringLiteral("video %1 1").arg(kHost)); // the host's picture in the audio/video room
        WAIT_COMPARE(texts(m_member.state(), "tiles"), QStringList{kHost});
    }
    void cleanupTestCase()
    {
        m_member.stop();
        if (m_host.window)
            m_host.window->closeLive();
    }

    void chatBothWaysWithHistoryPaging()
    {
        QStringList all;
        for (int i = 1; i <= 25; ++i)
            all.append(QStringLiteral("历史 %1").arg(i));
        // The join brought the latest page; the top of the list brings the older one in front.
        WAIT_COMPARE(texts(m_member.state(), "chat"), all.mid(5));
        m_member.command(QStringLiteral("top"));
        WAIT_COMPARE(texts(m_member.state(), "chat"), all);
        m_member.command(QStringLiteral("top")); // nothing older: an empty page, nothing doubled
        WAIT_VERIFY(!m_member.state().value(QStringLiteral("loadingHistory")).toBool());
        QCOMPARE(texts(m_member.state(), "chat"), all);

        m_member.command(QStringLiteral("send 主播好"));
        WAIT_COMPARE(m_host.chat()->dataArray().last().content, QStringLiteral("主播好"));
        QCOMPARE(m_host.chat()->dataArray().last().nickname, kMemberName);
        m_host.send(QStringLiteral("欢迎 <b>大家</b>"));
        WAIT_COMPARE(texts(m_member.state(), "chat").last(), QStringLiteral("欢迎 <b>大家</b>"));
        QCOMPARE(m_member.state().value(QStringLiteral("input")).toString(), QString());
    }

    // The room's member details carry the avatar as the full loopback address the service sends: the host's row of
    // the member shows the member's picture, not the default one.
    void memberRowShowsTheMembersAvatar()
    {
        WAIT_VERIFY(memberCell());
        const QUrl address(memberCell()->avatarAddress());
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        QVERIFY2(address.path().endsWith(QLatin1String("/avatars/10004.png")), qPrintable(address.toString()));
        const QImage placeholder = RemoteImage::defaultAvatar(memberCell()->avatarImageView()->size()).toImage();
        WAIT_VERIFY(memberCell()->avatarImageView()->pixmap().toImage() != placeholder);
    }

    void commandsFromMembersNotEntitledAreIgnored()
    {
        const QJsonObject before = m_member.state();
        // A plain member sends the host's commands to the member, and an acceptance nobody asked for to the host.
        for (int cmd : {2049, 2050, 2057, 3001, 3003, 3004, 3005})
            m_room->injectAs(kViewer, peerCommand(kMember, cmd, QStringLiteral("伪造")));
        m_room->injectAs(kViewer, peerCommand(kHost, 2051));
        m_room->injectAs(kMember, peerCommand(kHost, 2051)); // the member, not invited
        // A command that is let through afterwards shows that the earlier ones had arrived.
        m_member.command(QStringLiteral("raise"));
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"2"});
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"2"});
        const QJsonObject after = m_member.state();
        QCOMPARE(after.value(QStringLiteral("invitations")).toInt(),
                 before.value(QStringLiteral("invitations")).toInt());
        QCOMPARE(texts(after, "alerts"), texts(before, "alerts"));
        QCOMPARE(texts(after, "media"), texts(before, "media"));
        QVERIFY(m_room->framesOf(kHost, QStringLiteral("hold_mic")).isEmpty());
        m_member.command(QStringLiteral("lower"));
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"1"});
    }

    void raiseInviteAcceptMuteAndCameraOff()
    {
        m_member.command(QStringLiteral("raise"));
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"2"});
        QVERIFY(memberCell()->handShown());
        QCOMPARE(memberCell()->actionButton()->text(), QStringLiteral("邀请互动"));

        memberCell()->actionButton()->click();
        WAIT_COMPARE(m_member.state().value(QStringLiteral("invitation")).toString(),
                     QStringLiteral("王主播 邀请您参与视频互动"));
        QCOMPARE(statuses(m_member.state(), kMember), QStringList{"4"});
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"4"});
        QCOMPARE(memberCell()->actionButton()->text(), QStringLiteral("取消邀请"));

        m_member.command(QStringLiteral("answer 0")); // "接受"
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"3"});
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"3"});
        WAIT_COMPARE(texts(m_member.state(), "tiles"), (QStringList{kHost, kMember}));
        // On stage, the member's side menu has the settings item.
        WAIT_COMPARE(texts(m_member.state(), "sideMenu"), (QStringList{"user", "seting"}));
        m_host.setVideoAvailable(kMember, true); // the member's picture reaches the audio/video room
        QCOMPARE(m_host.wall()->videoKeys(), (QStringList{kHost, kMember}));
        QCOMPARE(memberCell()->actionButton()->text(), QStringLiteral("停止互动"));

        triggerMenuItem(QStringLiteral("禁用麦克风"));
        WAIT_VERIFY(texts(m_member.state(), "alerts").contains(QStringLiteral("您已被主播禁用麦克风")));
        QVERIFY(texts(m_member.state(), "media").contains(QStringLiteral("stopLocalAudio")));
        QCOMPARE(m_member.state().value(QStringLiteral("micImage")).toString(), QStringLiteral("liveBottom_4_d"));
        WAIT_VERIFY(m_host.wall()->videoView(kMember)->isMuteShown());
        triggerMenuItem(QStringLiteral("禁用摄像头"));
        WAIT_VERIFY(texts(m_member.state(), "media").contains(QStringLiteral("stopLocalPreview")));
        // The member's camera button follows the host's command, and the room hears that the camera is off.
        QCOMPARE(m_member.state().value(QStringLiteral("cameraImage")).toString(), QStringLiteral("liveBottom_5_d"));
        QVERIFY(m_member.state().value(QStringLiteral("cameraClosed")).toBool());
        WAIT_VERIFY(m_host.wall()->videoView(kMember)->isCameraCoverShown());
        const auto entry = m_host.console()->onlineUsers()->entryWithID(kMember);
        QCOMPARE(entry->disabledMic, 1);
        QCOMPARE(entry->disabledCamera, 1);
        QCOMPARE(menuTexts(), (QStringList{"打开摄像头", "打开麦克风"}));

        // The microphone on again: the member's button shows it live, and the host's tile of the member loses its
        // mute mark.
        const qsizetype audioStarts = texts(m_member.state(), "media").count(QStringLiteral("startLocalAudio"));
        triggerMenuItem(QStringLiteral("打开麦克风"));
        WAIT_COMPARE(texts(m_member.state(), "media").count(QStringLiteral("startLocalAudio")), audioStarts + 1);
        const QJsonObject member = m_member.state();
        QCOMPARE(member.value(QStringLiteral("micImage")).toString(), QStringLiteral("liveBottom_4"));
        QVERIFY(!member.value(QStringLiteral("micClosed")).toBool());
        WAIT_VERIFY(!m_host.wall()->videoView(kMember)->isMuteShown());
        QCOMPARE(menuTexts(), (QStringList{"打开摄像头", "禁用麦克风"}));
        // The state the member sent with the microphone still has the camera off.
        QVERIFY(m_host.wall()->videoView(kMember)->isCameraCoverShown());

        // The camera on again: button, flag and the host's tile of the member agree.
        const qsizetype previewStarts = texts(m_member.state(), "media").count(QStringLiteral("startLocalPreview"));
        triggerMenuItem(QStringLiteral("打开摄像头"));
        WAIT_COMPARE(texts(m_member.state(), "media").count(QStringLiteral("startLocalPreview")), previewStarts + 1);
        QCOMPARE(m_member.state().value(QStringLiteral("cameraImage")).toString(), QStringLiteral("liveBottom_5"));
        QVERIFY(!m_member.state().value(QStringLiteral("cameraClosed")).toBool());
        WAIT_VERIFY(!m_host.wall()->videoView(kMember)->isCameraCoverShown());

        // Turned off by the host, the camera comes back with one press of the member's button.
        triggerMenuItem(QStringLiteral("禁用摄像头"));
        WAIT_COMPARE(m_member.state().value(QStringLiteral("cameraImage")).toString(),
                     QStringLiteral("liveBottom_5_d"));
        m_member.command(QStringLiteral("camera"));
        WAIT_COMPARE(texts(m_member.state(), "media").count(QStringLiteral("startLocalPreview")), previewStarts + 2);
        QCOMPARE(m_member.state().value(QStringLiteral("cameraImage")).toString(), QStringLiteral("liveBottom_5"));
        WAIT_VERIFY(!m_host.wall()->videoView(kMember)->isCameraCoverShown());
    }

    // The stand-in cuts the member's socket just after the member sent a message; the member reconnects and joins
    // again, and both clients show what they showed before, once each.
    void dropInTheMiddle()
    {
        const QStringList hostMembers = texts(m_host.state(), "members");
        const QStringList memberMembers = texts(m_member.state(), "members");
        const QStringList hostTiles = m_host.wall()->videoKeys();
        const QStringList memberTiles = texts(m_member.state(), "tiles");

        const qsizetype joins = m_room->framesOf(kMember, QStringLiteral("join_room")).size();
        QSignalSpy left(m_host.console()->onlineUsers(), &VLMOnlineUserListModel::memberRemoved);
        QSignalSpy back(m_host.console()->onlineUsers(), &VLMOnlineUserListModel::memberInserted);
        m_member.command(QStringLiteral("send 掉线前的消息"));
        m_room->drop(kMember);
        WAIT_COMPARE(m_room->framesOf(kMember, QStringLiteral("join_room")).size(), joins + 1);
        WAIT_COMPARE(back.size(), 1); // the host saw the member leave and come back
        QCOMPARE(left.size(), 1);
        WAIT_COMPARE(texts(m_host.state(), "members"), hostMembers);
        WAIT_COMPARE(m_host.wall()->videoKeys(), hostTiles);
        WAIT_VERIFY(m_member.state().value(QStringLiteral("connected")).toBool());
        QCOMPARE(texts(m_member.state(), "members"), memberMembers);
        QCOMPARE(texts(m_member.state(), "tiles"), memberTiles);
        QCOMPARE(m_host.console()->onlineVC()->shownCount(), hostMembers.size());

        // The message went through, or it is back in the member's input with an error.
        WAIT_VERIFY(hostChat().contains(QStringLiteral("掉线前的消息"))
                    || !m_member.state().value(QStringLiteral("inputError")).toString().isEmpty());
        const QJsonObject member = m_member.state();
        if (!hostChat().contains(QStringLiteral("掉线前的消息")))
            QCOMPARE(member.value(QStringLiteral("input")).toString(), QStringLiteral("掉线前的消息"));
        QVERIFY(hostChat().count(QStringLiteral("掉线前的消息")) <= 1);

        // The room works as before.
        m_host.send(QStringLiteral("重连之后"));
        WAIT_COMPARE(texts(m_member.state(), "chat").last(), QStringLiteral("重连之后"));
    }

    void hostEndsTheStageTime()
    {
        const qsizetype alerts = texts(m_member.state(), "alerts").size();
        memberCell()->actionButton()->click(); // "停止互动"
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"1"});
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"1"});
        QCOMPARE(m_host.wall()->videoKeys(), QStringList{kHost});
        QCOMPARE(texts(m_member.state(), "tiles"), QStringList{kHost});
        QCOMPARE(texts(m_member.state(), "alerts").size(), alerts); // the host's text is not shown
        QCOMPARE(menuTexts(), QStringList{}); // not on stage: no menu
        // The member's side menu no longer has the settings item of a member on stage.
        WAIT_COMPARE(texts(m_member.state(), "sideMenu"), QStringList{"user"});
    }

    void memberRefuses()
    {
        const int invitations = m_member.state().value(QStringLiteral("invitations")).toInt();
        memberCell()->actionButton()->click();
        WAIT_COMPARE(m_member.state().value(QStringLiteral("invitations")).toInt(), invitations + 1);
        m_member.command(QStringLiteral("answer 1")); // "拒绝"
        WAIT_VERIFY(m_host.alerts.texts.contains(QStringLiteral("赵嘉宾 拒绝了视频互动")));
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"1"});
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"1"});
        QVERIFY(m_room->framesOf(kHost, QStringLiteral("invite_mic_cancel")).size() >= 1);
    }

    void hostWithdrawsTheInvitation()
    {
        memberCell()->actionButton()->click();
        WAIT_VERIFY(!m_member.state().value(QStringLiteral("invitation")).toString().isEmpty());
        WAIT_COMPARE(memberCell()->actionButton()->text(), QStringLiteral("取消邀请"));
        memberCell()->actionButton()->click();
        QCOMPARE(hostStatuses(kMember), QStringList{"1"}); // at once on the host's list
        WAIT_VERIFY(m_member.state().value(QStringLiteral("invitation")).toString().isEmpty());
        WAIT_VERIFY(texts(m_member.state(), "alerts").contains(QStringLiteral("王主播 已取消您的互动邀请")));
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"1"});
        m_member.command(QStringLiteral("answer 0")); // the sheet is gone: pressing changes nothing
        TestSupport::quietWindow(300);
        QCOMPARE(statuses(m_member.state(), kMember), QStringList{"1"});
        QCOMPARE(hostStatuses(kMember), QStringList{"1"});
    }

    // One tile more than the limit on the host's wall: the host is told, and the invitation is withdrawn for
    // everyone, so no client keeps the member invited.
    void invitationOverTheChannelLimit()
    {
        LiveContext &hostLive = m_host.console()->liveContext();
        LiveDetailModel live = *hostLive.liveInfo();
        const QString channels = live.video.channels;
        live.video.channels = QStringLiteral("0");
        hostLive.setLiveInfo(live, kHost);
        const int invitations = m_member.state().value(QStringLiteral("invitations")).toInt();

        memberCell()->actionButton()->click();
        WAIT_VERIFY(m_host.alerts.texts.contains(QStringLiteral("互动人数已达上限")));
        WAIT_COMPARE(hostStatuses(kMember), QStringList{"1"});
        WAIT_VERIFY(statuses(m_member.state(), kMember) == QStringList{"1"});
        TestSupport::quietWindow(200);
        QCOMPARE(m_member.state().value(QStringLiteral("invitations")).toInt(), invitations);
        QCOMPARE(statuses(m_member.state(), kMember), QStringList{"1"});

        live.video.channels = channels;
        hostLive.setLiveInfo(live, kHost);
    }

private:
    QStringList hostStatuses(const QString &uasid) const { return statuses(m_host.state(), uasid); }
    QStringList hostChat() const { return texts(m_host.state(), "chat"); }

    VLMOnlineUserCellView *memberCell() const { return m_host.cellOf(kMember); }
    QStringList menuTexts() const
    {
        const std::unique_ptr<QMenu> menu = m_host.menuOf(kMember);
        QStringList out;
        for (QAction *action : menu->actions())
            out.append(action->text());
        return out;
    }
    void triggerMenuItem(const QString &text) { m_host.triggerMenuItem(kMember, text); }

    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    StageClient m_host;
    MemberProcess m_member;
};

QTEST_MAIN(TstStageLive)
#include "tst_stage_live.moc"
