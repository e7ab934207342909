// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// The console's member and stage model: entries per member and platform, the stage-state rule, lookups by id, and
// rows that stay right through many joins and leaves.
#include "console/stage/VLMOnlineUserListModel.h"

#include "TestSettings.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

VLMOnlineUserModel member(const QString &uasid, const QString &platform = QStringLiteral("osx"), int status = 1,
                          const QString &nickname = QString())
{
    VLMOnlineUserModel m;
    m.uasid = uasid;
    m.platform = platform;
    m.interactStatus = status;
    m.nickname = nickname.isEmpty() ? QStringLiteral("user") + uasid : nickname;
    return m;
}

QStringList ids(const VLMOnlineUserListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out.append(model.entryAt(row)->uasid + QLatin1Char('/') + model.entryAt(row)->platform);
    return out;
}

} // namespace

class TstStageModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useTestSettings(); }

    void entriesPerMemberAndPlatform()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        QSignalSpy counts(&model, &VLMOnlineUserListModel::countChanged);
        model.addUsersWithArray({member("10003"), member("10003", "wechat"), member("10005", "web")});
        model.addUserWithModel(member("10003", "osx", 3)); // the same member and platform again (a re-join)
        QCOMPARE(ids(model), (QStringList{"10003/osx", "10003/wechat", "10005/web"}));
        QCOMPARE(model.statusOfID("10003"), 3); // the server's record replaced the old one where it stood
        QCOMPARE(model.entryAt(2)->is_speaker, 1); // from the live's speakers
        QCOMPARE(model.entryAt(0)->is_speaker, 0);
        QCOMPARE(counts.last().at(0).toInt(), 3);

        model.removeUserWithModel(member("10003", "wechat"));
        QCOMPARE(ids(model), (QStringList{"10003/osx", "10005/web"}));
        model.removeUserWithModel(member("10003", "android_tv")); // not listed on that platform: nothing
        QCOMPARE(model.count(), 2);
        model.addUserWithModel(member("0")); // an id that names nobody is not listed
        model.addUserWithModel(member("abc"));
        QCOMPARE(model.count(), 2);
    }

    void replacedByARejoinList()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        model.addUsersWithArray({member("10003"), member("10004")});
        QSignalSpy resets(&model, &VLMOnlineUserListModel::membersReset);
        QSignalSpy inserted(&model, &VLMOnlineUserListModel::memberInserted);
        model.replaceUsersWithArray({member("10004", "osx", 3), member("10006"), member("10006")});
        QCOMPARE(ids(model), (QStringList{"10004/osx", "10006/osx"}));
        QCOMPARE(model.statusOfID("10004"), 3);
        QVERIFY(!model.getOnlineUserModelWithID("10003"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserted.size(), 0);
    }

    void lookupSkipsWechatAndWeb()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        model.addUsersWithArray({member("12", "wechat"), member("12", "web"), member("12", "osx", 2)});
        const auto found = model.getOnlineUserModelWithID("0012");
        QVERIFY(found);
        QCOMPARE(found->platform, QStringLiteral("osx"));
        model.removeUserWithModel(member("12", "osx"));
        QVERIFY(!model.getOnlineUserModelWithID("12"));
        QCOMPARE(model.statusOfID("12"), 0);
        QVERIFY(!model.getOnlineUserModelWithID("0"));
    }

    void statusRule_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("changes");
        QTest::newRow("osx") << false << "osx" << true;
        QTest::newRow("android_tv") << true << "android_tv" << true;
        QTest::newRow("wechat, cloud") << true << "wechat" << false;
        QTest::newRow("web, legacy") << false << "web" << false;
        QTest::newRow("web, cloud") << true << "web" << true;
    }
    void statusRule()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, platform);
        QFETCH(bool, changes);
        openLive(cloud);
        VLMOnlineUserListModel model(m_live, m_session);
        model.addUsersWithArray({member("10003", platform), member("10004")});
        QSignalSpy notes(&model, &VLMOnlineUserListModel::UserStatusChange);
        QSignalSpy rows(&model, &VLMOnlineUserListModel::memberChanged);
        model.updateStatusUserID("10003", VLMOnlineUserModel::OnStage);
        QCOMPARE(model.entryAt(0)->interactStatus, changes ? 3 : 1);
        QCOMPARE(notes.size(), changes ? 1 : 0);
        QCOMPARE(rows.size(), changes ? 1 : 0);
        if (changes)
            QCOMPARE(rows.first().at(0).toInt(), 0);
        model.updateStatusUserID("10003", VLMOnlineUserModel::OnStage); // no change, no note
        QCOMPARE(notes.size(), changes ? 1 : 0);
        QCOMPARE(model.entryAt(1)->interactStatus, 1);
    }

    void ownIdAlwaysTold()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        QSignalSpy own(&model, &VLMOnlineUserListModel::ownStatusUpdated);
        model.updateStatusUserID("10001", 2); // not listed yet
        QCOMPARE(own.size(), 1);
        model.addUserWithModel(member("10001"));
        model.updateStatusUserID("10001", 2);
        QCOMPARE(own.size(), 2);
        QCOMPARE(model.ownStatus(), 2);
        model.updateStatusUserID("10002", 2);
        QCOMPARE(own.size(), 2);
    }

    void adminOnStage()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        VLMOnlineUserModel admin = member("10001");
        admin.is_admin = QStringLiteral("0");
        model.addUsersWithArray({admin, member("10003", "osx", 3)});
        QVERIFY(!model.adminIsHavemic());
        admin.is_admin = QStringLiteral("1");
        model.addUserWithModel(admin);
        QVERIFY(!model.adminIsHavemic());
        model.updateStatusUserID("10001", 3);
        QVERIFY(model.adminIsHavemic());
    }

    // Rows, entries and signals agree with a plain list through thousands of random joins and leaves (the slots are
    // compacted and regrown many times on the way).
    void rowsFollowAPlainList()
    {
        openLive(true);
        VLMOnlineUserListModel model(m_live, m_session);
        QStringList plain;
        connect(&model, &VLMOnlineUserListModel::memberInserted, this,
                [&](int row) { plain.insert(row, model.entryAt(row)->uasid); });
        connect(&model, &VLMOnlineUserListModel::memberRemoved, this, [&](int row) { plain.removeAt(row); });
        QRandomGenerator random(7);
        QStringList reference;
        for (int step = 0; step < 6000; ++step) {
            const bool join = reference.isEmpty() || random.bounded(100) < (step < 3000 ? 60 : 35);
            if (join) {
                const QString id = QString::number(20000 + step);
                reference.append(id);
                model.addUserWithModel(member(id));
            } else {
                const QString id = reference.takeAt(random.bounded(int(reference.size())));
                model.removeUserWithModel(member(id));
            }
        }
        QCOMPARE(plain, reference);
        QCOMPARE(model.count(), reference.size());
        for (int row = 0; row < model.count(); ++row) {
            QCOMPARE(model.entryAt(row)->uasid, reference.at(row));
            QCOMPARE(model.rowOf(model.entryAt(row).get()), row);
        }
        QVERIFY(!model.entryAt(model.count()));
    }

private:
    // The user and the live the model is handed, as the console hands its own.
    void openLive(bool cloud)
    {
        UserModel user;
        user.user_id = QStringLiteral("10001");
        m_session.setUsermodel(user);
        LiveDetailModel detail;
        detail.setupview.is_trtc = cloud ? QStringLiteral("1") : QStringLiteral("0");
        LecturerModel speaker;
        speaker.uasid = QStringLiteral("10005");
        detail.speak.append(speaker);
        m_live.setLiveInfo(detail, user.user_id);
    }

    UserSession m_session;
    LiveContext m_live;
};

QTEST_MAIN(TstStageModel)
#include "tst_stage_model.moc"
