// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/ReplyModels.h"

#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void requiredFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("made");
        QTest::newRow("complete") << QByteArray(R"({"video":{"id":1},"video_sign":"s"})") << true;
        QTest::newRow("no video_sign") << QByteArray(R"({"video":{"id":1}})") << false;
        QTest::newRow("null video_sign") << QByteArray(R"({"video":{"id":1},"video_sign":null})") << false;
        QTest::newRow("no video") << QByteArray(R"({"video_sign":"s"})") << false;
        QTest::newRow("video without id") << QByteArray(R"({"video":{"title":"t"},"video_sign":"s"})") << false;
        QTest::newRow("video not an object") << QByteArray(R"({"video":"1","video_sign":"s"})") << false;
        // A broken element of a carried-only list or record does not stop the live from opening.
        QTest::newRow("topic without title")
            << QByteArray(R"({"video":{"id":1},"video_sign":"s","topic":{"id":3}})") << true;
        QTest::newRow("special without img_small")
            << QByteArray(R"({"video":{"id":1},"video_sign":"s","special_live":[{"id":1,"title":"a"}]})") << true;
    }
    void requiredFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, made);
        QString error;
        const auto detail = JsonModel::fromJson<LiveDetailModel>(QJsonDocument::fromJson(json).object(), &error);
        QCOMPARE(detail.has_value(), made);
        QCOMPARE(error.isEmpty(), made);
    }

    void userNeedsId()
    {
        QVERIFY(!JsonModel::fromJson<UserModel>(parse(R"({"nickname":"a"})")));
        const auto user = JsonModel::fromJson<UserModel>(
            parse(R"({"id":10001,"nickname":"王","company":{"uas_company_id":9001,"title":"x"},"extra":[1]})"));
        QVERIFY(user);
        QCOMPARE(user->user_id, QStringLiteral("10001"));
        QCOMPARE(user->company.uas_company_id, QStringLiteral("9001"));
    }

    void numbersBecomeTexts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("345") << QStringLiteral("345");
        QTest::newRow("integral double") << QByteArray("1.0") << QStringLiteral("1");
        QTest::newRow("fraction") << QByteArray("1.5") << QStringLiteral("1.5");
        QTest::newRow("large id") << QByteArray("9007199254740000") << QStringLiteral("9007199254740000");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("1");
        QTest::newRow("text") << QByteArray("\"0012\"") << QStringLiteral("0012");
    }
    void numbersBecomeTexts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const auto live = JsonModel::fromJson<LiveModel>(
            QJsonDocument::fromJson("{\"id\":12,\"room_id\":" + value + "}").object());
        QVERIFY(live);
        QCOMPARE(live->_id, QStringLiteral("12"));
        QCOMPARE(live->room_id, text);
    }

    void memberDefaultsToIdle()
    {
        auto idle = JsonModel::fromJson<VLMOnlineUserModel>(parse(R"({"uasid":"7"})"));
        QVERIFY(idle);
        QCOMPARE(idle->interactStatus, int(VLMOnlineUserModel::Idle));
        auto onStage = JsonModel::fromJson<VLMOnlineUserModel>(parse(R"({"uasid":"7","interactStatus":"3"})"));
        QVERIFY(onStage);
        QCOMPARE(onStage->interactStatus, int(VLMOnlineUserModel::OnStage));
    }

    void nestedListsAndRenamedKeys()
    {
        const auto detail = JsonModel::fromJson<LiveDetailModel>(parse(R"({
            "video": {"id": 1}, "video_sign": "s",
            "setupview": {"is_trtc": 1},
            "liveline": {"playrtmpurls": {"360": [{"hd": "rtmp-a"}], "3d": "not a list"}},
            "zhubo": [{"id": 5, "uasid": "u5"}, "junk", {"id": 6}]
        })"));
        QVERIFY(detail);
        QVERIFY(detail->setupview.usesCloudPath());
        QCOMPARE(detail->liveline.playrtmpurls.m360.size(), 1);
        QCOMPARE(detail->liveline.playrtmpurls.m360.first().hd, QStringLiteral("rtmp-a"));
        QVERIFY(detail->liveline.playrtmpurls.m3d.isEmpty());
        QCOMPARE(detail->zhubo.size(), 2);
        QCOMPARE(detail->zhubo.first()._id, QStringLiteral("5"));
    }

    void roundTrip()
    {
        VLMOnlineUserModel member;
        member.uasid = QStringLiteral("42");
        member.interactStatus = VLMOnlineUserModel::Invited;
        const QJsonObject json = JsonModel::toJson(member);
        QCOMPARE(json.value(QStringLiteral("uasid")).toString(), QStringLiteral("42"));
        QVERIFY(!json.contains(QStringLiteral("nickname")));
        const auto back = JsonModel::fromJson<VLMOnlineUserModel>(json);
        QVERIFY(back);
        QCOMPARE(back->interactStatus, int(VLMOnlineUserModel::Invited));
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
