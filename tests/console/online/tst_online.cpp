// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The online list's rows (what each shows to whom), the nickname search and the speaker switch against the
// stand-in's API.
#include "console/online/VLMOnlineUserViewController.h"

#include "RecordingAlerts.h"
#include "RoomTestKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace roomtest;

namespace {

using Entry = VLMOnlineUserListModel::Entry;

Entry member(const QString &uasid, const QString &platform = QStringLiteral("osx"), int status = 1,
             const QString &nickname = QStringLiteral("成员"))
{
    auto m = std::make_shared<VLMOnlineUserModel>();
    m->uasid = uasid;
    m->platform = platform;
    m->interactStatus = status;
    m->nickname = nickname;
    return m;
}

// The session of a user of demo live 501 on the path.
void viewAs(const QString &userId, bool cloud = true)
{
    PZSingleton *session = PZSingleton::getInstance();
    UserModel user;
    user.user_id = userId;
    session->setUsermodel(user);
    session->setLiveInfo(demoLive(cloud));
    session->setSelfIsHost(userId == QLatin1String(kHost));
    session->setIsCompere(userId == QLatin1String(kCompere));
}

using Alerts = TestSupport::RecordingAlerts;

} // namespace

class TstOnline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        m_demo = m_standin.data();
    }
    void init() { m_standin.data() = m_demo; }

    void titleAndHandFollowTheStage()
    {
        viewAs(QLatin1String(kHost));
        VLMOnlineUserCellView cell;
        cell.setModel(member("10004", "osx", 2));
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("邀请互动"));
        QVERIFY(cell.handShown());
        QCOMPARE(cell.upHandIconWidth(), 10);
        cell.setModel(member("10005", "osx", 1)); // the same row reused
        QVERIFY(!cell.handShown());
        QCOMPARE(cell.upHandIconWidth(), 0);
        cell.setModel(member("10005", "osx", 3));
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("停止互动"));
        cell.setModel(member("10005", "osx", 4));
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("取消邀请"));
        cell.setModel(member("10005", "osx", 7));
        QCOMPARE(cell.actionButton()->text(), QStringLiteral("取消邀请")); // unknown states keep the title
    }

    void whoSeesTheControls_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("controls");
        QTest::newRow("host, member") << kHost << kGuest << true;
        QTest::newRow("host, own row") << kHost << kHost << false;
        QTest::newRow("host, compere") << kHost << kCompere << false;
        QTest::newRow("compere, member") << kCompere << kGuest << true;
        QTest::newRow("compere, host") << kCompere << kHost << false;
        QTest::newRow("member, member") << kViewer << kGuest << false;
    }
    void whoSeesTheControls()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, shown);
        QFETCH(bool, controls);
        viewAs(viewer);
        VLMOnlineUserCellView cell;
        cell.setModel(member(shown));
        QCOMPARE(cell.controlsShown(), controls);
    }

    void platforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("speaker");
        QTest::addColumn<int>("actionWidth");
        QTest::addColumn<int>("iconWidth");
        QTest::addColumn<QString>("icon");
        QTest::newRow("wechat") << "wechat" << true << 1 << 0 << 10 << "111111";
        QTest::newRow("web, legacy") << "web" << false << 1 << 0 << 10 << "222222";
        QTest::newRow("web, cloud, not a speaker") << "web" << true << 0 << 0 << 10 << "222222";
        QTest::newRow("web, cloud, speaker") << "web" << true << 1 << 72 << 0 << "";
        QTest::newRow("android_tv") << "android_tv" << true << 0 << 72 << 10 << "";
        QTest::newRow("osx") << "osx" << false << 0 << 72 << 0 << "";
    }
    void platforms()
    {
        QFETCH(QString, platform);
        QFETCH(bool, cloud);
        QFETCH(int, speaker);
        QFETCH(int, actionWidth);
        QFETCH(int, iconWidth);
        QFETCH(QString, icon);
        viewAs(QLatin1String(kHost), cloud);
        VLMOnlineUserCellView cell;
        Entry m = member("10004", platform);
        m->is_speaker = speaker;
        cell.setModel(m);
        QCOMPARE(cell.actionButtonWidth(), actionWidth);
        QCOMPARE(cell.deviceIconWidth(), iconWidth);
        QCOMPARE(cell.deviceIconName(), icon);
        QVERIFY(cell.controlsShown()); // a wechat member's row still shows the switch to the host
    }

    void avatarAndPresenter()
    {
        viewAs(QLatin1String(kHost));
        VLMOnlineUserCellView cell;
        Entry m = member("10004");
        m->avatar = QStringLiteral("//img.example.org/a.png");
        m->isSpeaking = 1;
        m->nickname = QStringLiteral("<i>赵</i>");
        cell.setModel(m);
        QCOMPARE(cell.avatarAddress(), QStringLiteral("https://img.example.org/a.png"));
        QVERIFY(!cell.setSpeakerBtn()->isEnabled()); // the presenter's switch is shown but disabled
        QVERIFY(cell.controlsShown());
        QCOMPARE(cell.nameLabel()->textFormat(), Qt::PlainText);
        m->avatar = QStringLiteral("https://img.example.org/b.png");
        m->isSpeaking = 0;
        cell.setModel(m);
        QCOMPARE(cell.avatarAddress(), m->avatar);
        QVERIFY(cell.setSpeakerBtn()->isEnabled());
    }

    void searchIsASnapshot()
    {
        viewAs(QLatin1String(kHost));
        VLMOnlineUserListModel model;
        VLMOnlineUserViewController panel(&model);
        panel.resize(250, 400);
        panel.show();
        QSignalSpy counts(&model, &VLMOnlineUserListModel::countChanged);
        VLMOnlineUserModel a = *member("10004", "osx", 1, QStringLiteral("王小明"));
        VLMOnlineUserModel b = *member("10005", "osx", 1, QStringLiteral("李四"));
        model.addUsersWithArray({a, b});
        QCOMPARE(panel.shownCount(), 2);
        panel.searchTF()->setText(QStringLiteral("王"));
        QTest::keyClick(panel.searchTF(), Qt::Key_Return);
        QCOMPARE(panel.shownCount(), 1);
        model.addUserWithModel(*member("10006", "osx", 1, QStringLiteral("王五")));
        QCOMPARE(panel.shownCount(), 1); // listed after the next search
        QCOMPARE(counts.last().at(0).toInt(), 3); // the count changes at once
        model.updateStatusUserID(QStringLiteral("10004"), 2);
        QVERIFY(panel.cellForRow(0)->handShown()); // status changes show at once
        QTest::keyClick(panel.searchTF(), Qt::Key_Return);
        QCOMPARE(panel.shownCount(), 2);
        panel.searchTF()->clear();
        QCOMPARE(panel.shownCount(), 3);
    }

    void speakerSwitch_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("host") << kHost << true;
        QTest::newRow("speaker, refused by the server") << kSpeaker << false;
    }
    void speakerSwitch()
    {
        QFETCH(QString, user);
        QFETCH(bool, succeeds);
        signIn(m_standin, user);
        PZSingleton::getInstance()->setIsCompere(!succeeds); // shows the switch; the server still refuses
        m_alerts.texts.clear();
        VLMOnlineUserListModel model;
        VLMOnlineUserViewController panel(&model);
        panel.resize(250, 400);
        panel.show();
        model.addUserWithModel(*member(QLatin1String(kGuest)));
        VLMOnlineUserCellView *cell = panel.cellForRow(0);
        QCOMPARE(cell->speakerImageName(), QStringLiteral("off"));
        cell->setSpeakerBtn()->click();
        QCOMPARE(cell->speakerImageName(), QStringLiteral("on")); // before any answer
        QVERIFY(!cell->setSpeakerBtn()->isEnabled());
        QTRY_VERIFY(cell->setSpeakerBtn()->isEnabled());
        const auto &live = PZSingleton::getInstance()->liveInfo();
        const bool listed = std::any_of(live->speak.cbegin(), live->speak.cend(),
                                        [](const LecturerModel &s) { return s.uasid == QLatin1String(kGuest); });
        QCOMPARE(listed, succeeds);
        QCOMPARE(model.entryAt(0)->is_speaker, succeeds ? 1 : 0);
        QCOMPARE(cell->speakerImageName(), succeeds ? QStringLiteral("on") : QStringLiteral("off"));
        QCOMPARE(m_alerts.texts, succeeds ? QStringList{} : QStringList{QStringLiteral("没有权限")});
        const QStringList speakers = [&] {
            QStringList ids;
            for (const QJsonValue &id : m_standin.live(QStringLiteral("501"))->value(QStringLiteral("speakers")).toArray())
                ids.append(standin::idText(id));
            return ids;
        }();
        QCOMPARE(speakers.contains(QLatin1String(kGuest)), succeeds);
    }

private:
    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    Alerts m_alerts;
    QJsonObject m_demo;
};

QTEST_MAIN(TstOnline)
#include "tst_online.moc"
