// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The online list's rows (what each shows to whom), the nickname search and the speaker switch against the
// stand-in's API.
#include "console/online/VLMOnlineUserViewController.h"

#include "core/api/NQAPIClient.h"
#include "core/models/MemberId.h"
#include "core/ui/RemoteImage.h"

#include "RecordingAlerts.h"
#include "RoomTestKit.h"
#include "SignedIn.h"
#include "TestWaits.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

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

using Alerts = TestSupport::RecordingAlerts;

// The online panel of a live, shown, with the guest in it (not a speaker): the row of the speaker switch.
struct GuestRow {
    GuestRow(LiveContext &live, UserSession &session)
        : model(live, session), panel(&model, VLMRoomRequests::none(), live, session)
    {
        panel.resize(250, 400);
        panel.show();
        model.addUserWithModel(*member(QLatin1String(kGuest)));
        cell = panel.cellForRow(0);
    }
    VLMOnlineUserListModel model;
    VLMOnlineUserViewController panel;
    VLMOnlineUserCellView *cell = nullptr;
};

// Serves "/<colour>.png" as a small picture of that colour on 127.0.0.1; a path starting "/late-" is held until
// release().
class AvatarServer : public QObject {
public:
    AvatarServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray &request = m_requests[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray path = request.split(' ').value(1);
                    if (path.startsWith("/late-"))
                        m_held.append({socket, path.mid(6)});
                    else
                        answer(socket, path.mid(1));
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] QString url(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2.png").arg(m_server.serverPort()).arg(name);
    }
    [[nodiscard]] bool holding() const { return !m_held.isEmpty(); }
    void release()
    {
        for (const auto &[socket, name] : std::as_const(m_held))
            answer(socket, name);
        m_held.clear();
    }
    int answered = 0;

private:
    void answer(QTcpSocket *socket, QByteArray name)
    {
        name.chop(4); // ".png"
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(QString::fromLatin1(name)));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(png.size()) + "\r\n\r\n" + png);
        socket->disconnectFromHost();
        ++answered;
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
    QList<std::pair<QTcpSocket *, QByteArray>> m_held;
};

QColor avatarColour(const VLMOnlineUserCellView &cell)
{
    const QImage image = cell.avatarImageView()->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.rect().center());
}

} // namespace

class TstOnline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_room = startRoomStandin(m_standin);
        QVERIFY(m_room);
        PZSingleton::getInstance()->setAlertPresenter(&m_alerts);
        NQAPIClient::sharedInstance()->setSession(&m_session); // the speaker switch's request carries its token
        m_demo = m_standin.data();
    }
    void cleanupTestCase() { NQAPIClient::sharedInstance()->setSession(nullptr); }
    void init() { m_standin.data() = m_demo; }

    void titleAndHandFollowTheStage()
    {
        viewAs(QLatin1String(kHost));
        VLMOnlineUserCellView cell(m_live, m_session);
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
        VLMOnlineUserCellView cell(m_live, m_session);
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
        QTest::newRow("android_tv") << "android_tv" << true << 0 << 72 << 10 << "platform_tv";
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
        VLMOnlineUserCellView cell(m_live, m_session);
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
        VLMOnlineUserCellView cell(m_live, m_session);
        Entry m = member("10004");
        m->avatar = QStringLiteral("//127.0.0.1:9/a.png");
        m->isSpeaking = 1;
        m->nickname = QStringLiteral("<i>赵</i>");
        cell.setModel(m);
        QCOMPARE(cell.avatarAddress(), QStringLiteral("https://127.0.0.1:9/a.png"));
        QVERIFY(!cell.setSpeakerBtn()->isEnabled()); // the presenter's switch is shown but disabled
        QVERIFY(cell.controlsShown());
        QCOMPARE(cell.nameLabel()->textFormat(), Qt::PlainText);
        // A name of megabytes is shown cut; the entry keeps it whole.
        m->nickname = QString(4000 * 1000, QChar(u'赵'));
        cell.setModel(m);
        QCOMPARE(cell.nameLabel()->text(),
                 QString(VLMOnlineUserCellView::kMaxShownNameChars - 1, QChar(u'赵')) + QChar(0x2026));
        QCOMPARE(cell.model()->nickname.size(), 4000 * 1000);
        m->avatar = QStringLiteral("https://127.0.0.1:9/b.png");
        m->isSpeaking = 0;
        cell.setModel(m);
        QCOMPARE(cell.avatarAddress(), m->avatar);
        QVERIFY(cell.setSpeakerBtn()->isEnabled());
        // A bare path names no host and is not looked up as one.
        m->avatar = QStringLiteral("avatars/10004.png");
        cell.setModel(m);
        QVERIFY(cell.avatarAddress().isEmpty());
    }

    // A row reused for another member before the earlier member's picture arrives keeps showing the later
    // member's picture, or the default avatar when that member has none.
    void lateAvatarOfAnEarlierMemberIsNotShown_data()
    {
        QTest::addColumn<bool>("secondHasAvatar");
        QTest::newRow("picture") << true;
        QTest::newRow("no picture") << false;
    }
    void lateAvatarOfAnEarlierMemberIsNotShown()
    {
        QFETCH(bool, secondHasAvatar);
        viewAs(QLatin1String(kHost));
        AvatarServer server;
        QVERIFY(server.listen());
        VLMOnlineUserCellView cell(m_live, m_session);
        cell.resize(250, 44);
        Entry first = member(QStringLiteral("10004"));
        first->avatar = server.url(QStringLiteral("late-red"));
        cell.setModel(first);
        const QImage defaultAvatar = RemoteImage::defaultAvatar(QSize(30, 30)).toImage();
        QCOMPARE(avatarColour(cell), defaultAvatar.pixelColor(defaultAvatar.rect().center()));
        WAIT_VERIFY(server.holding());

        Entry second = member(QStringLiteral("10005"));
        second->avatar = secondHasAvatar ? server.url(QStringLiteral("blue")) : QString();
        cell.setModel(second);
        const QColor expected = secondHasAvatar ? QColor(Qt::blue) : avatarColour(cell);
        WAIT_COMPARE(avatarColour(cell), expected);

        const int before = server.answered;
        server.release();
        QCOMPARE(server.answered, before + 1);
        TestSupport::quietWindow(300); // the earlier picture arrives meanwhile
        QCOMPARE(avatarColour(cell), expected);
    }

    void searchIsASnapshot()
    {
        viewAs(QLatin1String(kHost));
        VLMOnlineUserListModel model(m_live, m_session);
        VLMOnlineUserViewController panel(&model, VLMRoomRequests::none(), m_live, m_session);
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
        TestSupport::signInAs(m_standin, m_session, user);
        viewAs(user);
        m_live.setIsSpeaker(user == QLatin1String(kSpeaker));
        m_live.setIsCompere(!succeeds); // shows the switch; the server still refuses
        m_alerts.texts.clear();
        GuestRow row(m_live, m_session);
        VLMOnlineUserListModel &model = row.model;
        VLMOnlineUserCellView *cell = row.cell;
        QCOMPARE(cell->speakerImageName(), QStringLiteral("off"));
        cell->setSpeakerBtn()->click();
        QCOMPARE(cell->speakerImageName(), QStringLiteral("on")); // before any answer
        QVERIFY(!cell->setSpeakerBtn()->isEnabled());
        WAIT_VERIFY(cell->setSpeakerBtn()->isEnabled());
        const auto &live = m_live.liveInfo();
        const bool listed = std::any_of(live->speak.cbegin(), live->speak.cend(),
                                        [](const LecturerModel &s) { return s.uasid == QLatin1String(kGuest); });
        QCOMPARE(listed, succeeds);
        QCOMPARE(model.entryAt(0)->is_speaker, succeeds ? 1 : 0);
        QCOMPARE(cell->speakerImageName(), succeeds ? QStringLiteral("on") : QStringLiteral("off"));
        QCOMPARE(m_alerts.texts, succeeds ? QStringList{} : QStringList{QStringLiteral("没有权限")});
        const QStringList speakers = [&] {
            QStringList ids;
            for (const QJsonValue &id :
                 m_standin.live(QStringLiteral("501"))->value(QStringLiteral("speakers")).toArray())
                ids.append(standin::idText(id));
            return ids;
        }();
        QCOMPARE(speakers.contains(QLatin1String(kGuest)), succeeds);
    }

    // The switch edits the live's speaker list by the id rule, as the room's speaker changes do: a member that another
    // administrator listed (under another spelling of its id) while the switch waited is listed once, and taking the
    // role back takes off every entry, so the member no longer counts as a speaker.
    void speakerSwitchListsEachMemberOnce()
    {
        TestSupport::signInAs(m_standin, m_session, QLatin1String(kHost));
        viewAs(QLatin1String(kHost));
        GuestRow row(m_live, m_session);
        VLMOnlineUserCellView *cell = row.cell;
        const auto entries = [this] {
            const QList<LecturerModel> &speak = m_live.liveInfo()->speak;
            return std::count_if(speak.cbegin(), speak.cend(), [](const LecturerModel &s) {
                return MemberId::same(s.uasid, QString::fromLatin1(kGuest));
            });
        };

        cell->setSpeakerBtn()->click();
        LecturerModel listedMeanwhile;
        listedMeanwhile.uasid = QLatin1String("0") + QLatin1String(kGuest);
        m_live.setSpeakerListed(listedMeanwhile, true, QLatin1String(kHost));
        WAIT_VERIFY(cell->setSpeakerBtn()->isEnabled());
        QCOMPARE(entries(), 1);

        cell->setSpeakerBtn()->click();
        WAIT_VERIFY(cell->setSpeakerBtn()->isEnabled());
        QCOMPARE(entries(), 0);
        QVERIFY(!m_live.isSpeakerWithID(QLatin1String(kGuest)));
    }

private:
    // The live the panels are handed, as a user of demo live 501 on the path sees it.
    void viewAs(const QString &userId, bool cloud = true)
    {
        UserModel user;
        user.user_id = userId;
        m_session.setUsermodel(user);
        m_live.setLiveInfo(demoLive(cloud), userId);
        m_live.setSelfIsHost(userId == QLatin1String(kHost));
        m_live.setIsCompere(userId == QLatin1String(kCompere));
    }

    standin::Standin m_standin;
    standin::StandinRoom *m_room = nullptr;
    Alerts m_alerts;
    QJsonObject m_demo;
    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstOnline)
#include "tst_online.moc"
