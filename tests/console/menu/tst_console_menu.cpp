// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The side menu: its items for every role and stage state, what choosing an item does, the online count, and the
// quality icon and statistics texts.
#include "console/menu/VLMMenuItems.h"
#include "console/menu/VLMMenuViewController.h"

#include "signalling/hub/VLMSocketManage.h"

#include "TestSettings.h"

#include <QTest>

namespace {

const QString kOwn = QStringLiteral("10003");

// The online list as the menu reads it: the local user's stage state.
struct OnlineList : VLMOnlineUserReceiver {
    int ownState = 0; // 0: not listed
    void updateStatusUserID(const QString &, int) override { }
    void addUserWithModel(const VLMOnlineUserModel &) override { }
    void addUsersWithArray(const QList<VLMOnlineUserModel> &) override { }
    void removeUserWithModel(const VLMOnlineUserModel &) override { }
    std::optional<VLMOnlineUserModel> getOnlineUserModelWithID(const QString &uasid) const override
    {
        if (ownState == 0 || uasid != kOwn)
            return std::nullopt;
        VLMOnlineUserModel member;
        member.uasid = kOwn;
        member.interactStatus = ownState;
        return member;
    }
    void setIsSpeakingWithID(const QString &, int) override { }
    void setIsSpeakerWithID(const QString &, int) override { }
    void updataList() override { }
    bool adminIsHavemic() const override { return false; }
};

struct Chosen : VLMMenuViewControllerDelegate {
    QStringList names;
    void didSelectedWithModel(const VLMMenuCellModel &model) override { names << model.itemName; }
};

QString selected(const QList<VLMMenuCellModel> &items)
{
    QStringList out;
    for (const VLMMenuCellModel &m : items)
        if (m.isSelected)
            out << m.itemName;
    return out.join(QLatin1Char(','));
}

} // namespace

class TstConsoleMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useTestSettings(); }

    void itemsFollowTheRole_data()
    {
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("onStage");
        QTest::addColumn<bool>("onlineList");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        const QStringList all{"user", "ppt", "seting"};
        QTest::newRow("host") << true << false << false << true << all << "user";
        QTest::newRow("host, no online list")
            << true << false << false << false << QStringList{"ppt", "seting"} << "ppt";
        QTest::newRow("speaker off stage") << false << true << false << true << QStringList{"user", "ppt"} << "user";
        QTest::newRow("speaker on stage") << false << true << true << true << all << "user";
        QTest::newRow("guest on stage") << false << false << true << true << QStringList{"user", "seting"} << "user";
        QTest::newRow("guest off stage") << false << false << false << true << QStringList{"user"} << "user";
        QTest::newRow("no role, no list") << false << false << false << false << QStringList{} << "";
        QTest::newRow("speaker, no list") << false << true << false << false << QStringList{"ppt"} << "ppt";
    }
    void itemsFollowTheRole()
    {
        QFETCH(bool, host);
        QFETCH(bool, speaker);
        QFETCH(bool, onStage);
        QFETCH(bool, onlineList);
        QList<VLMMenuCellModel> items;
        VLMMenuItems::update(items, {host, speaker, onStage, onlineList});
        QTEST(VLMMenuItems::names(items), "items");
        QTEST(selected(items), "selected");
    }

    // Rebuilds keep the items that stay, with their selection; a member going off stage loses "seting".
    void rebuildsKeepWhatStays()
    {
        QList<VLMMenuCellModel> items;
        VLMMenuItems::update(items, {false, true, true, true});
        QVERIFY(VLMMenuItems::select(items, 1));
        VLMMenuItems::update(items, {false, true, false, true});
        QCOMPARE(VLMMenuItems::names(items), (QStringList{"user", "ppt"}));
        QCOMPARE(selected(items), QStringLiteral("ppt"));
        // The speaker right taken away while on stage: "ppt" goes, "seting" stays.
        VLMMenuItems::update(items, {false, false, true, true});
        QCOMPARE(VLMMenuItems::names(items), (QStringList{"user", "seting"}));
    }

    // The menu reads "on stage" from the online list; every rebuild shows the first item's panel again.
    void menuReadsTheStageFromTheOnlineList()
    {
        setLive(false, false, true);
        OnlineList online;
        VLMSocketManage hub(m_live, m_session);
        hub.setOnlineUserReceiver(&online);
        VLMMenuViewController menu(m_live, m_session);
        menu.setRoom(&hub);
        Chosen chosen;
        menu.setDelegate(&chosen);
        menu.viewDidLoad();
        QCOMPARE(VLMMenuItems::names(menu.dataAry()), QStringList{"user"});
        QCOMPARE(chosen.names, QStringList{"user"});
        QCOMPARE(menu.nameLabel()->textFormat(), Qt::PlainText);

        online.ownState = VLMOnlineUserModel::OnStage;
        menu.updateMenu();
        QCOMPARE(VLMMenuItems::names(menu.dataAry()), (QStringList{"user", "seting"}));
        QCOMPARE(chosen.names.last(), QStringLiteral("user"));

        // "seting" is told to the console but keeps the highlight where it was.
        menu.selectRow(1);
        QCOMPARE(chosen.names.last(), QStringLiteral("seting"));
        QVERIFY(menu.dataAry().at(0).isSelected);
        QVERIFY(!menu.dataAry().at(1).isSelected);
        QCOMPARE(menu.cellView(0)->shownImageName(), QStringLiteral("people_selected"));
        QCOMPARE(menu.cellView(1)->shownImageName(), QStringLiteral("videoSeting_default"));

        // The hub's rebuild on a stage change: off stage again.
        online.ownState = VLMOnlineUserModel::Idle;
        hub.setOnlineUserReceiver(nullptr);
        menu.updateMenu();
        QCOMPARE(VLMMenuItems::names(menu.dataAry()), QStringList{"user"});
    }

    // The count goes into the "user" item only, whichever item is first.
    void onlineCountGoesToTheUserItem()
    {
        setLive(true, false, false);
        VLMMenuViewController menu(m_live, m_session);
        menu.viewDidLoad();
        menu.setOnlineNumber(12);
        QCOMPARE(menu.dataAry().at(0).itemName, QStringLiteral("ppt"));
        QCOMPARE(menu.dataAry().at(0).labelTxt, QString());
        QCOMPARE(menu.cellView(0)->labelHieght(), 0);

        setLive(true, false, true);
        VLMMenuViewController listed(m_live, m_session);
        listed.viewDidLoad();
        listed.setOnlineNumber(12);
        QCOMPARE(listed.dataAry().at(0).labelTxt, QStringLiteral("12"));
        QCOMPARE(listed.cellView(0)->labelHieght(), 17);
    }

    void qualityIconAndTexts()
    {
        setLive(true, false, true, false);
        VLMMenuViewController legacy(m_live, m_session);
        legacy.viewDidLoad();
        QVERIFY(legacy.quality()->isHidden());

        setLive(true, false, true, true);
        VLMMenuViewController menu(m_live, m_session);
        menu.viewDidLoad();
        QVERIFY(!menu.quality()->isHidden());
        av::Statistics stats;
        stats.rtt = 49;
        menu.updataQualityWith(stats);
        QCOMPARE(menu.quality()->imageName(), QStringLiteral("quality"));
        stats.rtt = 50;
        menu.updataQualityWith(stats);
        QCOMPARE(menu.quality()->imageName(), QStringLiteral("quality_red"));

        stats = {7, 23, 50, 1, 2, 1572864, 0};
        menu.qualityVC()->updataWith(stats);
        QCOMPARE(menu.qualityVC()->texts(), (QStringList{"应用CPU：7", "系统CPU：23", "网络延迟：50", "上行丢包率：1",
                                                         "下行丢包率：2", "接收字节数：1.50", "发送字节数：0.00"}));
        menu.showQualityWith(menu.quality());
        QVERIFY(menu.popover()->isVisible());
        menu.hiddenQualityWith(menu.quality());
        QVERIFY(!menu.popover()->isVisible());
    }

private:
    // The user and the live the menus are handed, as the console hands its own.
    void setLive(bool host, bool speaker, bool onlineList, bool cloud = true)
    {
        UserModel user;
        user.user_id = kOwn;
        user.nickname = QStringLiteral("<b>李医生</b>");
        user.avatar = QStringLiteral("https://cdn.example/a.png");
        m_session.setUsermodel(user);
        LiveDetailModel detail;
        detail.setupview.is_show_online_list = onlineList ? QStringLiteral("1") : QStringLiteral("0");
        detail.setupview.is_trtc = cloud ? QStringLiteral("1") : QStringLiteral("0");
        m_live.setLiveInfo(detail, kOwn);
        m_live.setSelfIsHost(host);
        m_live.setIsSpeaker(speaker);
    }

    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstConsoleMenu)
#include "tst_console_menu.moc"
