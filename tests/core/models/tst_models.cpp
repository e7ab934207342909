// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/MemberId.h"
#include "core/models/ReplyModels.h"
#include "core/models/ServerText.h"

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
        // Beyond double's exact range: read as a 64-bit integer, never rounded to a neighbour.
        QTest::newRow("id above 2^53") << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
        QTest::newRow("largest id") << QByteArray("9223372036854775807") << QStringLiteral("9223372036854775807");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("1");
        QTest::newRow("text") << QByteArray("\"0012\"") << QStringLiteral("0012");
    }
    void numbersBecomeTexts()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const auto live =
            JsonModel::fromJson<LiveModel>(QJsonDocument::fromJson("{\"id\":12,\"room_id\":" + value + "}").object());
        QVERIFY(live);
        QCOMPARE(live->_id, QStringLiteral("12"));
        QCOMPARE(live->room_id, text);
    }

    // The one id rule: every comparison of member ids in the client goes through it.
    void idRule_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qint64>("number"); // what `a` names
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "12"
                               << "12" << qint64(12) << true;
        QTest::newRow("leading zeros") << "0012"
                                       << "12" << qint64(12) << true;
        QTest::newRow("spaces and plus") << " +12 "
                                         << "12" << qint64(12) << true;
        QTest::newRow("different") << "12"
                                   << "13" << qint64(12) << false;
        QTest::newRow("above 2^53") << "9007199254740993"
                                    << "9007199254740992" << qint64(9007199254740993) << false;
        QTest::newRow("largest") << "9223372036854775807"
                                 << "9223372036854775807" << qint64(9223372036854775807) << true;
        QTest::newRow("out of range") << "9223372036854775808"
                                      << "9223372036854775808" << qint64(0) << false;
        QTest::newRow("empty names nobody") << ""
                                            << "" << qint64(0) << false;
        QTest::newRow("zero") << "0"
                              << "0" << qint64(0) << false;
        QTest::newRow("negative") << "-5"
                                  << "-5" << qint64(0) << false;
        QTest::newRow("fraction") << "12.0"
                                  << "12" << qint64(0) << false;
        QTest::newRow("exponent") << "1e3"
                                  << "1000" << qint64(0) << false;
        QTest::newRow("not a number") << "abc"
                                      << "abc" << qint64(0) << false;
        QTest::newRow("inner space") << "1 2"
                                     << "12" << qint64(0) << false;
    }
    void idRule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(qint64, number);
        QFETCH(bool, same);
        QCOMPARE(MemberId::number(a), number);
        QCOMPARE(MemberId::same(a, b), same);
        QCOMPARE(MemberId::same(b, a), same);
    }

    // Ids and codes from the wire: exact integers or nothing.
    void wireNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<qint64>("idNumber");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("integer") << QByteArray("12") << "12" << qint64(12) << true << qint64(12);
        QTest::newRow("integral double") << QByteArray("12.0") << "12" << qint64(12) << true << qint64(12);
        QTest::newRow("above 2^53") << QByteArray("9007199254740993") << "9007199254740993" << qint64(9007199254740993)
                                    << true << qint64(9007199254740993);
        QTest::newRow("beyond int") << QByteArray("4294967496") << "4294967496" << qint64(4294967496) << true
                                    << qint64(4294967496);
        QTest::newRow("fraction") << QByteArray("200.9") << "" << qint64(0) << false << qint64(0);
        QTest::newRow("beyond 64 bits") << QByteArray("1e19") << "" << qint64(0) << false << qint64(0);
        QTest::newRow("huge") << QByteArray("1e300") << "" << qint64(0) << false << qint64(0);
        QTest::newRow("negative") << QByteArray("-5") << "-5" << qint64(0) << true << qint64(-5);
        QTest::newRow("numeric text") << QByteArray("\"0012\"") << "0012" << qint64(12) << true << qint64(12);
        QTest::newRow("fractional text") << QByteArray("\"3003.7\"") << "3003.7" << qint64(0) << false << qint64(0);
        QTest::newRow("true") << QByteArray("true") << "" << qint64(0) << false << qint64(0);
        QTest::newRow("object") << QByteArray("{}") << "" << qint64(0) << false << qint64(0);
    }
    void wireNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, idText);
        QFETCH(qint64, idNumber);
        QFETCH(bool, isInteger);
        QFETCH(qint64, integer);
        const QJsonValue value = QJsonDocument::fromJson("{\"v\":" + json + "}").object().value(QStringLiteral("v"));
        QCOMPARE(MemberId::text(value), idText);
        QCOMPARE(MemberId::number(value), idNumber);
        const std::optional<qint64> exact = JsonModel::exactInteger(value);
        QCOMPARE(exact.has_value(), isInteger);
        if (exact)
            QCOMPARE(*exact, integer);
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

    // A shown text is cut between two characters as the reader sees them, with "…" in the last place.
    void cutKeepsCharactersWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        const QString ell(QChar(0x2026));
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        const QString accented = QString::fromUtf8("e\xCC\x81\xCC\xA3"); // e with two combining marks
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // joined emoji
        const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"); // two regional indicators
        QTest::newRow("short enough") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("plain") << QStringLiteral("abcdef") << 4 << QStringLiteral("abc") + ell;
        QTest::newRow("surrogate pair") << QStringLiteral("ab") + face + QStringLiteral("cd") << 4
                                        << QStringLiteral("ab") + ell;
        QTest::newRow("combining marks") << QStringLiteral("ab") + accented + QStringLiteral("cd") << 5
                                         << QStringLiteral("ab") + ell;
        QTest::newRow("whole cluster fits")
            << QStringLiteral("ab") + accented + QStringLiteral("cd") << 6 << QStringLiteral("ab") + accented + ell;
        QTest::newRow("joined emoji") << QStringLiteral("a") + family + QStringLiteral("b") << 5
                                      << QStringLiteral("a") + ell;
        QTest::newRow("flag") << QStringLiteral("a") + flag + flag << 8 << QStringLiteral("a") + flag + ell;
        QTest::newRow("one long character") << QStringLiteral("e") + QString(50, QChar(0x0301)) << 10 << ell;
    }
    void cutKeepsCharactersWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(ServerText::cut(text, maxChars), shown);
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
