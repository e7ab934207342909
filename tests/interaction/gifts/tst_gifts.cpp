// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Gifts: the balance and gift-record rules, the player's order, paths, bound and unknown types, the close of the
// console, and the gift panel against the stand-in (paid, refused, broadcast once, received once, flooded, paid after
// its console's window has gone).
#include "interaction/gifts/VLMGiftListModel.h"
#include "interaction/gifts/VLMGiftPayments.h"
#include "interaction/gifts/VLMGiftPlayer.h"
#include "interaction/gifts/VLMGiftRules.h"
#include "interaction/gifts/VLMGiftViews.h"

#include "console/VLMMainViewController.h"
#include "console/VLMMainWindowController.h"
#include "core/models/ServerText.h"
#include "core/session/LiveContext.h"
#include "core/session/PZSingleton.h"
#include "core/session/UserSession.h"
#include "core/ui/HNQProgressHUD.h"
#include "core/ui/RemoteImage.h"
#include "signalling/hub/VLMSocketManage.h"

#include "../../signalling/common/RoomDemoLive.h"
#include "RecordingAlerts.h"
#include "SignedIn.h"
#include "Standin.h"
#include "StandinLives.h"
#include "StandinRoom.h"
#include "StandinSupport.h"
#include "TestSettings.h"
#include "TestWaits.h"

#include <QAbstractAnimation>
#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>

using standin::StandinRoom;

namespace {

constexpr char kViewer[] = "10005";
constexpr char kOther[] = "10004";

VLMAnimationArrModel *queue()
{
    return VLMAnimationArrModel::getInstance();
}

QStringList queuedNames()
{
    QStringList names;
    for (const VLMAnimationModel &gift : queue()->giftArr())
        names << gift.giftName;
    return names;
}

QJsonObject record(const QString &name, const QJsonValue &type = 0)
{
    return {{QStringLiteral("giftName"), name},
            {QStringLiteral("giftType"), type},
            {QStringLiteral("userName"), QStringLiteral("张三")}};
}

// Ends the gift playing now.
void finishGift(VLMGiftPlayer &player)
{
    QAbstractAnimation *animation = player.currentAnimation();
    QVERIFY(animation);
    animation->setCurrentTime(animation->totalDuration());
}

} // namespace

class TstGifts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::startStandin(m_standin));
        m_demo = m_standin.data();
        PZSingleton *instance = PZSingleton::getInstance();
        instance->setAlertPresenter(&m_alerts);
        // The room hub still reads the user from the session put in place (as the API client does, handed none).
        instance->setSession(&m_session);
        m_live.setCurrentLiveID(QStringLiteral("501"));
    }

    void cleanupTestCase() { PZSingleton::getInstance()->setSession(nullptr); }

    void init()
    {
        m_standin.data() = m_demo;
        m_standin.http().clearRequests();
        m_standin.http().clearFaults();
        queue()->clearSilently();
    }

    void cleanup()
    {
        m_alerts.texts.clear();
        delete m_main; // its room hub goes with it
        StandinRoom::of(m_standin)->clearFrames();
        queue()->clearSilently();
    }

    void balances_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("after"); // "-" when the balance stays as it was
        QTest::newRow("paid") << "100"
                              << "30"
                              << "70";
        QTest::newRow("below zero") << "10"
                                    << "30"
                                    << "-20";
        QTest::newRow("beyond 32 bits") << "5000000000"
                                        << "1"
                                        << "4999999999";
        QTest::newRow("unreadable balance") << "abc"
                                            << "30"
                                            << "-";
        QTest::newRow("digits then text") << "100abc"
                                          << "30"
                                          << "-";
        QTest::newRow("empty balance") << ""
                                       << "30"
                                       << "-";
        QTest::newRow("unreadable price") << "100"
                                          << "3.5"
                                          << "-";
        QTest::newRow("overflow") << "-9223372036854775807"
                                  << "10"
                                  << "-";
    }

    void balances()
    {
        QFETCH(QString, balance);
        QFETCH(QString, price);
        QFETCH(QString, after);
        const auto left = VLMGiftRules::balanceAfter(balance, price);
        QCOMPARE(left.value_or(QStringLiteral("-")), after);
    }

    // Every picture a demo gift names, small and large, loads through the client's CDN signing and image fetch as a
    // drawn picture of its size, so no demo gift shows the placeholder.
    void demoGiftsHavePictures()
    {
        m_session.setCdnModel(CDNModel{m_standin.cdnUrl(), m_standin.cdnKey(), m_standin.cdnTime(), {}});
        int pending = 0;
        QStringList faults;
        for (const QJsonValue &gift : m_standin.data().value(QStringLiteral("gifts")).toArray())
            for (const auto &[key, side] : {std::pair{"img_small", 100}, std::pair{"thumb_img", 240}}) {
                const QString path = gift[QLatin1String(key)].toString();
                if (path.isEmpty())
                    continue;
                ++pending;
                RemoteImage::fetch(m_session.getCDNURLWithURL(path), this,
                                   [&pending, &faults, path, side = side](const QPixmap &picture) {
                                       --pending;
                                       const QImage image = picture.toImage();
                                       QSet<QRgb> colours;
                                       for (int y = 0; y < image.height(); y += 4)
                                           for (int x = 0; x < image.width(); x += 4)
                                               if (qAlpha(image.pixel(x, y)) == 255)
                                                   colours.insert(image.pixel(x, y));
                                       if (image.size() != QSize(side, side) || colours.size() < 3)
                                           faults << path;
                                   });
            }
        QVERIFY(pending >= 4);
        WAIT_COMPARE(pending, 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char(' '))));
    }

    void giftRecordSignsOnlyPaths()
    {
        const auto sign = [](const QString &path) { return QStringLiteral("S:") + path; };
        UserModel user;
        user.user_id = QStringLiteral("7");
        user.avatar = QStringLiteral("avatars/7.png");
        VLMGiftModel gift;
        gift.show_type = QStringLiteral("2");
        gift.name = QStringLiteral("奖杯");
        gift.img_small = QStringLiteral("gifts/s.png");
        QJsonObject sent = VLMGiftRules::giftRecordWith(user, gift, sign);
        QCOMPARE(sent.value(QStringLiteral("avatar")).toString(), QStringLiteral("S:avatars/7.png"));
        QCOMPARE(sent.value(QStringLiteral("userName")).toString(), QString()); // no nickname
        QCOMPARE(sent.value(QStringLiteral("giftType")), QJsonValue(2));
        // Without a large image the small one stands in.
        QCOMPARE(sent.value(QStringLiteral("giftImage")).toString(), QStringLiteral("S:gifts/s.png"));
        QCOMPARE(sent.value(QStringLiteral("giftImageSmaller")).toString(), QStringLiteral("S:gifts/s.png"));
        QCOMPARE(sent.size(), 7);

        // Absolute addresses, http and https alike, are never signed again; no images and no type give "".
        for (const QString &absolute :
             {QStringLiteral("http://a.example/x.png"), QStringLiteral("https://a.example/x.png")}) {
            user.avatar = absolute;
            QCOMPARE(VLMGiftRules::giftRecordWith(user, gift, sign).value(QStringLiteral("avatar")).toString(),
                     absolute);
        }
        sent = VLMGiftRules::giftRecordWith(user, VLMGiftModel(), sign);
        for (const char *key : {"giftImage", "giftImageSmaller", "giftType", "giftName"})
            QCOMPARE(sent.value(QLatin1String(key)), QJsonValue(QString()));
    }

    void playerPlaysInOrderOneAtATime()
    {
        QWidget console;
        console.resize(800, 600);
        VLMGiftPlayer player(&console);
        // Three gifts at once, one of them of a type no client knows: each plays once, in arrival order.
        player.showGift(record(QStringLiteral("a"), 1));
        player.showGift(record(QStringLiteral("b"), 7));
        player.showGift(record(QStringLiteral("c"), QStringLiteral("0")));
        QVERIFY(player.isAnimation());
        QCOMPARE(queuedNames(), (QStringList{"a", "b", "c"}));
        QCOMPARE(player.smallGiftView()->textLabel()->text(), QStringLiteral("张三送出了a"));
        QVERIFY(!player.bigGiftImageView()->isHidden());

        // The banner alone lasts 5 s; with a flight both last 5 s.
        QCOMPARE(player.currentAnimation()->totalDuration(), 5000);
        finishGift(player);
        QCOMPARE(queuedNames(), (QStringList{"b", "c"}));
        QVERIFY(player.isAnimation());
        QVERIFY(player.bigGiftImageView()->isHidden()); // unknown type: banner only
        QCOMPARE(player.currentAnimation()->totalDuration(), 5000);
        finishGift(player); // and it ends with its banner
        QCOMPARE(queuedNames(), QStringList{"c"});
        finishGift(player);
        QVERIFY(queuedNames().isEmpty());
        QVERIFY(!player.isAnimation());
        QVERIFY(player.smallGiftView()->isHidden());
    }

    void hugeGiftNameIsLoggedCut()
    {
        // A gift name of megabytes, as a member's client may send it, is written to the log cut.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        QWidget console;
        console.resize(800, 600);
        VLMGiftPlayer player(&console);
        player.showGift(record(QStringLiteral("礼").repeated(3500000), 1));
        qInstallMessageHandler(previous);
        QVERIFY(player.isAnimation());
        QVERIFY(!logged.isEmpty());
        for (const QString &line : std::as_const(logged))
            QVERIFY2(line.size() < ServerText::kMaxLoggedChars + 40, qPrintable(QString::number(line.size())));
    }

    void bannerAndFlightPaths()
    {
        QWidget console;
        console.resize(800, 600);
        VLMGiftPlayer player(&console);
        player.showGift(record(QStringLiteral("杯"), QStringLiteral("2")));
        QAbstractAnimation *animation = player.currentAnimation();
        QLabel *big = player.bigGiftImageView();
        QWidget *banner = player.smallGiftView();
        // Right to left: in from x 800 at y 150 with half the size, rests at x 200, leaves to x -400.
        QCOMPARE(big->geometry(), QRect(800, 150, 400, 300));
        animation->setCurrentTime(2500);
        QCOMPARE(big->pos(), QPoint(200, 150));
        animation->setCurrentTime(4999);
        QVERIFY(big->x() < -390);
        // The banner: 20 above the bottom, in to x 20 in 0.5 s, still until 4.5 s, then up by 50.
        animation->setCurrentTime(0);
        QCOMPARE(banner->geometry(), QRect(-200, 530, 200, 50));
        animation->setCurrentTime(500);
        QCOMPARE(banner->pos(), QPoint(20, 530));
        animation->setCurrentTime(4500);
        QCOMPARE(banner->pos(), QPoint(20, 530));
        animation->setCurrentTime(4999);
        QVERIFY(banner->y() < 482);

        // The other directions enter from their own edge and leave across the opposite one.
        const QSize view(800, 600);
        QCOMPARE(VLMGiftPlayer::flightFor(QStringLiteral("1"), view)->start.topLeft(), QPoint(-400, 150));
        QCOMPARE(VLMGiftPlayer::flightFor(QStringLiteral("1"), view)->end.topLeft(), QPoint(800, 150));
        QCOMPARE(VLMGiftPlayer::flightFor(QStringLiteral("3"), view)->start.topLeft(), QPoint(200, -300));
        QCOMPARE(VLMGiftPlayer::flightFor(QStringLiteral("3"), view)->end.topLeft(), QPoint(200, 900));
        QCOMPARE(VLMGiftPlayer::flightFor(QStringLiteral("4"), view)->start.topLeft(), QPoint(200, 900));
        QVERIFY(!VLMGiftPlayer::flightFor(QStringLiteral("0"), view));
        QVERIFY(!VLMGiftPlayer::flightFor(QString(), view));
    }

    void bannerFetchesOnlyWebPictures()
    {
        VLMSmallGiftView banner(QRect(-200, 20, 200, 50));
        VLMAnimationModel gift;
        gift.avatar = QStringLiteral("file:///etc/passwd");
        gift.giftImageSmaller = QStringLiteral("javascript:alert(1)");
        banner.updataGiftWith(gift);
        // Placeholders show; nothing was asked of anyone (no request reached the stand-in either).
        QVERIFY(!banner.avatarView()->pixmap().isNull());
        QVERIFY(!banner.pictureView()->pixmap().isNull());
        QVERIFY(m_standin.http().requests().isEmpty());

        // A picture the rule allows loads; names of any length are cut.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        m_standin.putCdnFile(QStringLiteral("avatars/1.png"), png);
        m_session.setCdnModel(CDNModel{m_standin.cdnUrl(), m_standin.cdnKey(), m_standin.cdnTime(), QString()});
        gift.avatar = m_session.getCDNURLWithURL(QStringLiteral("avatars/1.png"));
        gift.userName = QString(200000, QLatin1Char('n'));
        gift.giftName = QString(200000, QLatin1Char('g'));
        banner.updataGiftWith(gift);
        WAIT_COMPARE(banner.avatarView()->pixmap().toImage().pixelColor(25, 25), QColor(Qt::red));
        QVERIFY(banner.textLabel()->text().startsWith(QStringLiteral("nnn")));
        QVERIFY(banner.textLabel()->text().endsWith(QChar(0x2026)));
    }

    // The banner's line shows whole beside the two pictures, on two lines when it must; a longer one ends in "…",
    // never under the gift's picture nor in half a line.
    void bannerTextShowsWholeOrEndsInAnEllipsis_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("giftName");
        QTest::addColumn<bool>("whole");
        QTest::newRow("one line") << QStringLiteral("李四") << QStringLiteral("花") << true;
        QTest::newRow("two lines") << QStringLiteral("李主持") << QStringLiteral("鲜花") << true;
        QTest::newRow("too long") << QStringLiteral("心内科李主持人") << QStringLiteral("超级豪华大鲜花束") << false;
        QTest::newRow("a long word") << QStringLiteral("Administrator") << QStringLiteral("BouquetOfRoses") << false;
    }
    void bannerTextShowsWholeOrEndsInAnEllipsis()
    {
        QFETCH(QString, userName);
        QFETCH(QString, giftName);
        QFETCH(bool, whole);
        VLMSmallGiftView banner(QRect(20, 20, 200, 50));
        VLMAnimationModel gift;
        gift.userName = userName;
        gift.giftName = giftName;
        banner.updataGiftWith(gift);
        QLabel *label = banner.textLabel();
        label->ensurePolished();
        const QString full = userName + QStringLiteral("送出了") + giftName;
        const QString shown = label->text();
        QCOMPARE(QString(shown).remove(QLatin1Char('\n')) == full, whole);
        if (!whole) {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(full.startsWith(QString(shown).remove(QLatin1Char('\n')).chopped(1)));
        }
        const QFontMetricsF metrics(label->font());
        for (const QString &line : shown.split(QLatin1Char('\n')))
            QVERIFY(metrics.horizontalAdvance(line) <= label->width());
        QVERIFY(label->sizeHint().height() <= label->height());
        // The label stays between the avatar and the gift's picture.
        QVERIFY(label->geometry().right() < banner.pictureView()->geometry().left());
    }

    void closingTheConsoleStopsEverything()
    {
        auto *console = new VLMMainViewController(PZSingleton::getInstance()->session(), nullptr);
        console->resize(800, 600);
        auto *player = new VLMGiftPlayer(console);
        console->VLMSocketShowGift(record(QStringLiteral("a"), 1));
        console->VLMSocketShowGift(record(QStringLiteral("b"), 0));
        QPointer<QAbstractAnimation> playing = player->currentAnimation();
        console->leaveLive();
        QVERIFY(queue()->giftArr().isEmpty());
        QVERIFY(player->smallGiftView()->isHidden() && player->bigGiftImageView()->isHidden());
        QVERIFY(!player->isAnimation());
        // A gift arriving later, or an animation end after the close, starts nothing.
        console->VLMSocketShowGift(record(QStringLiteral("late")));
        queue()->append(*JsonModel::fromJson<VLMAnimationModel>(record(QStringLiteral("late"))));
        QVERIFY(!player->isAnimation());
        TestSupport::quietWindow(50);
        QVERIFY(!playing || playing->state() == QAbstractAnimation::Stopped);
        delete console;
        queue()->clearSilently();

        // The next console starts idle with an empty queue.
        QWidget next;
        VLMGiftPlayer nextPlayer(&next);
        QVERIFY(!nextPlayer.isAnimation());
        nextPlayer.showGift(record(QStringLiteral("new")));
        QCOMPARE(queuedNames(), QStringList{"new"});
    }

    void panelLoadsAndPays()
    {
        logInAs(QLatin1String(kViewer), QStringLiteral("500"));
        QWidget console;
        console.resize(800, 600);
        auto *panel = new VLMGiftView(m_session, m_live, m_payments, &console);
        QVERIFY(panel->isHidden());
        QCOMPARE(panel->geometry(), console.rect());
        WAIT_COMPARE(panel->giftList()->rowCount(), 4);
        QCOMPARE(m_standin.http().requestsFor(QStringLiteral("/api/v2/gifts")).first().param(QStringLiteral("liveid")),
                 QStringLiteral("501"));
        QCOMPARE(panel->giftList()->index(1).data(VLMGiftListModel::PriceRole).toString(), QStringLiteral("30 V币"));
        QCOMPARE(panel->TCountLabel()->text(), QStringLiteral("剩余500"));
        console.show();
        panel->show();

        // Nothing chosen: said over the panel, nothing sent.
        panel->sendBtn()->click();
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("请选择礼物"));
        QVERIFY(m_standin.http().requestsFor(QStringLiteral("/api/v2/record/gift")).isEmpty());

        panel->collectionView()->setCurrentIndex(panel->giftList()->index(1));
        panel->sendBtn()->click();
        QVERIFY(!panel->isVisible());
        WAIT_COMPARE(panel->TCountLabel()->text(), QStringLiteral("剩余470"));
        QCOMPARE(m_session.usermodel()->availablescore, QStringLiteral("470"));
        // A panel without a room is paid but cannot show the gift to anyone: no success is claimed.
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(),
                 QStringLiteral("礼物“掌声”（30 V币）已赠送并扣费，但未能送到直播间"));
        const auto sent = m_standin.http().requestsFor(QStringLiteral("/api/v2/record/gift"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param(QStringLiteral("gift_id")), QStringLiteral("302"));
        QCOMPARE(sent.first().param(QStringLiteral("price")), QStringLiteral("30"));

        // A click on the strip keeps the panel; one above it hides it.
        panel->show();
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(400, 580));
        QVERIFY(panel->isVisible());
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(400, 100));
        QVERIFY(!panel->isVisible());
    }

    void aHugeGiftListIsBoundedAndOnlyTilesOnScreenFetchPictures()
    {
        // 20,000 gifts, a few of them with prices no gift has, one with a name of 200,000 characters.
        QJsonArray gifts;
        for (int i = 0; i < 20000; ++i)
            gifts.append(QJsonObject{
                {QStringLiteral("id"), 100000 + i},
                {QStringLiteral("price"), 1 + i % 50},
                {QStringLiteral("show_type"), 0},
                {QStringLiteral("name"), QStringLiteral("礼物%1").arg(i)},
                {QStringLiteral("img_small"), m_standin.baseUrl() + QStringLiteral("/cdn/gifts/%1.png").arg(i)}});
        const QList<QJsonValue> badPrices{1.5e300, -5, 10.5, 2000000, QStringLiteral("abc"), QJsonValue()};
        for (int i = 0; i < badPrices.size(); ++i) {
            QJsonObject gift = gifts.at(i * 7).toObject();
            gift.insert(QStringLiteral("price"), badPrices.at(i));
            gifts.replace(i * 7, gift);
        }
        QJsonObject named = gifts.at(1).toObject();
        named.insert(QStringLiteral("name"), QString(200000, QChar(0x82b1)));
        gifts.replace(1, named);
        m_standin.data().insert(QStringLiteral("gifts"), gifts);

        logInAs(QLatin1String(kViewer), QStringLiteral("500"));
        QWidget console;
        console.resize(800, 600);
        auto *panel = new VLMGiftView(m_session, m_live, m_payments, &console);
        console.show();
        panel->show();
        WAIT_COMPARE(panel->giftList()->rowCount(), int(VLMGiftRules::kMaxGifts - badPrices.size()));
        for (const VLMGiftModel &gift : panel->dataSource())
            QVERIFY(VLMGiftRules::offeredPrice(gift.price));
        QCOMPARE(panel->giftList()->index(0).data(VLMGiftListModel::NameRole).toString(),
                 QString(VLMGiftRules::kMaxShownNameChars - 1, QChar(0x82b1)) + QChar(0x2026));

        // Only the tiles on screen (800 / 120: 7 of them) ask for their pictures.
        const auto pictureRequests = [this] {
            int count = 0;
            for (const standin::Request &r : m_standin.http().requests())
                count += r.path.startsWith(QLatin1String("/cdn/gifts/"));
            return count;
        };
        WAIT_VERIFY(pictureRequests() >= 6);
        TestSupport::quietWindow(300);
        QVERIFY2(pictureRequests() <= 8, qPrintable(QString::number(pictureRequests())));
        // Scrolled to the end, the last tiles ask for theirs; those in between never do.
        panel->collectionView()->scrollTo(panel->giftList()->index(panel->giftList()->rowCount() - 1));
        WAIT_VERIFY(pictureRequests() >= 12);
        TestSupport::quietWindow(300);
        QVERIFY2(pictureRequests() <= 16, qPrintable(QString::number(pictureRequests())));
        QCOMPARE(panel->giftList()->pictures().fetchesStarted(), pictureRequests());
    }

    void tilesStayInsideTheStrip()
    {
        logInAs(QLatin1String(kViewer), QStringLiteral("500"));
        QWidget console;
        QPalette green;
        green.setColor(QPalette::Window, QColor(0, 255, 0));
        console.setPalette(green);
        console.setAutoFillBackground(true);
        console.resize(1280, 720);
        // Beneath the panel, where the bottom bar is: a control of another colour.
        auto *bar = new QWidget(&console);
        QPalette red;
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        bar->setPalette(red);
        bar->setAutoFillBackground(true);
        bar->setGeometry(640, 680, 640, 40);
        auto *panel = new VLMGiftView(m_session, m_live, m_payments, &console);
        console.show();
        panel->show();
        WAIT_COMPARE(panel->giftList()->rowCount(), 4);
        panel->collectionView()->setCurrentIndex(panel->giftList()->index(0));
        const QImage shown = console.grab().toImage();
        // Above the strip the console shows through untouched; the strip holds the tiles: white text on dark.
        const int stripTop = console.height() - panel->bottomView()->height();
        for (int y = 0; y < stripTop; y += 7)
            for (int x = 0; x < shown.width(); x += 7)
                QCOMPARE(shown.pixelColor(x, y), QColor(0, 255, 0));
        // Nothing of the console shows through the strip: beside the gifts it is one colour, over the bar too.
        const QColor strip = shown.pixelColor(700, stripTop + 40);
        for (int y = stripTop + 2; y < shown.height(); y += 3)
            for (int x = 5 * VLMGiftListModel::kTileSize; x < 1000; x += 3)
                QCOMPARE(shown.pixelColor(x, y), strip);
        bool white = false;
        for (int y = stripTop; y < shown.height() && !white; ++y)
            for (int x = 0; x < 4 * VLMGiftListModel::kTileSize && !white; ++x)
                white = shown.pixelColor(x, y) == Qt::white;
        QVERIFY(white);
    }

    void refusedGiftLeavesTheBalance()
    {
        // The rocket costs 520: more than the stand-in's 500. An unreadable local balance stays as well.
        for (const QString &local : {QStringLiteral("500"), QStringLiteral("很多")}) {
            logInAs(QLatin1String(kViewer), local);
            QWidget console;
            auto *panel = new VLMGiftView(m_session, m_live, m_payments, &console);
            WAIT_COMPARE(panel->dataSource().size(), 4);
            panel->sendGiftWith(panel->dataSource().at(3));
            WAIT_COMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("V币余额不足"));
            QCOMPARE(m_session.usermodel()->availablescore, local);
            QCOMPARE(panel->TCountLabel()->text(), QStringLiteral("剩余") + local);
        }
        QCOMPARE(m_standin.user(QLatin1String(kViewer))->value(QStringLiteral("availablescore")).toString(),
                 QStringLiteral("500"));
    }

    void giftGoesToTheRoomOnceAndEachArrivesOnce()
    {
        logInAs(QLatin1String(kViewer), QStringLiteral("500"), true);
        StandinRoom *room = StandinRoom::of(m_standin);
        new VLMGiftPlayer(m_main);
        auto *panel = new VLMGiftView(m_session, m_main->liveContext(), m_payments, m_main);
        panel->setRoom(&m_main->hub());
        WAIT_COMPARE(panel->dataSource().size(), 4);
        panel->sendGiftWith(panel->dataSource().at(0));
        WAIT_COMPARE(room->framesOf(QLatin1String(kViewer), QStringLiteral("send_to_all_room_member")).size(), 1);
        QCOMPARE(HNQProgressHUD::shared()->titleLabel()->text(), QStringLiteral("赠送成功"));
        const QJsonObject raw = room->framesOf(QLatin1String(kViewer), QStringLiteral("send_to_all_room_member"))
                                    .first()
                                    .object[QStringLiteral("params")][QStringLiteral("raw")]
                                    .toObject();
        QCOMPARE(raw.value(QStringLiteral("cmd")).toInt(), 3009);
        QCOMPARE(raw[QStringLiteral("data")][QStringLiteral("giftName")].toString(), QStringLiteral("鲜花"));
        QCOMPARE(raw[QStringLiteral("data")][QStringLiteral("userID")].toString(), QLatin1String(kViewer));
        // The giver sees its gift at once, and its own echo from the room does not queue it again.
        QCOMPARE(queuedNames(), QStringList{"鲜花"});

        // Another member's gift reaches this console once.
        room->injectAs(QLatin1String(kOther), giftFrame(QStringLiteral("掌声")));
        WAIT_COMPARE(queuedNames(), (QStringList{"鲜花", "掌声"}));
        TestSupport::quietWindow(100);
        QCOMPARE(queuedNames(), (QStringList{"鲜花", "掌声"}));

        // A flood stays bounded and the gift playing keeps playing.
        for (int i = 0; i < 60; ++i)
            room->injectAs(QLatin1String(kOther), giftFrame(QString::number(i)));
        WAIT_COMPARE(queue()->giftArr().size(), VLMAnimationArrModel::kMaxGifts);
        TestSupport::quietWindow(100);
        QCOMPARE(queue()->giftArr().size(), VLMAnimationArrModel::kMaxGifts);
        QCOMPARE(queuedNames().first(), QStringLiteral("鲜花"));
    }

    void giftPaidAfterTheCloseShowsNothing()
    {
        logInAs(QLatin1String(kViewer), QStringLiteral("500"), true);
        new VLMGiftPlayer(m_main);
        auto *panel = new VLMGiftView(m_session, m_main->liveContext(), m_payments, m_main);
        panel->setRoom(&m_main->hub());
        WAIT_COMPARE(panel->dataSource().size(), 4);
        standin::Fault slow;
        slow.kind = standin::Fault::Delay;
        slow.delayMs = 300;
        m_standin.http().addFault(QStringLiteral("/api/v2/record/gift"), slow);
        panel->sendGiftWith(panel->dataSource().at(0));
        m_main->leaveLive();
        // Paid all the same, but nothing is shown, queued or sent for a console that has gone.
        WAIT_COMPARE(m_session.usermodel()->availablescore, QStringLiteral("490"));
        TestSupport::quietWindow(100);
        QVERIFY(!HNQProgressHUD::shared()
                || HNQProgressHUD::shared()->titleLabel()->text() != QStringLiteral("赠送成功"));
        QVERIFY(queue()->giftArr().isEmpty());
        QVERIFY(StandinRoom::of(m_standin)
                    ->framesOf(QLatin1String(kViewer), QStringLiteral("send_to_all_room_member"))
                    .isEmpty());
    }

    // The live closes while the server holds its gift's payment, and its window goes as the application lets it go
    // (deleted once closed). Answered afterwards, the payment lowers the balance, and the giver is told which gift
    // was charged and what it cost.
    void giftPaidAfterTheWindowIsGoneIsTold()
    {
        logInAs(QLatin1String(kViewer), QStringLiteral("500"));
        QPointer<VLMMainWindowController> window = new VLMMainWindowController(m_session, nullptr);
        VLMMainViewController *console = window->contentViewController();
        console->liveContext().setLiveInfo(roomtest::demoLive(true), QLatin1String(kViewer));
        console->liveContext().setCurrentLiveID(QStringLiteral("501"));
        window->show();
        auto *panel = new VLMGiftView(m_session, console->liveContext(), m_payments, console);
        panel->setRoom(&console->hub());
        WAIT_COMPARE(panel->dataSource().size(), 4);
        standin::Fault hold;
        hold.kind = standin::Fault::Hold;
        m_standin.http().addFault(QStringLiteral("/api/v2/record/gift"), hold);
        panel->sendGiftWith(panel->dataSource().at(1));
        WAIT_COMPARE(m_standin.http().heldCount(), 1);

        window->closeLive();
        WAIT_VERIFY(!window);
        QCOMPARE(m_session.usermodel()->availablescore, QStringLiteral("500"));
        m_standin.http().releaseHeld();
        WAIT_COMPARE(m_session.usermodel()->availablescore, QStringLiteral("470"));
        WAIT_COMPARE(m_alerts.texts, QStringList{QStringLiteral("礼物“掌声”（30 V币）已赠送并扣费，但未能送到直播间")});
        QCOMPARE(m_standin.user(QLatin1String(kViewer))->value(QStringLiteral("availablescore")).toString(),
                 QStringLiteral("470"));
    }

private:
    static QJsonObject giftFrame(const QString &name)
    {
        const QJsonObject raw{{QStringLiteral("cmd"), 3009}, {QStringLiteral("data"), record(name)}};
        return {{QStringLiteral("action"), QStringLiteral("send_to_all_room_member")},
                {QStringLiteral("type"), QStringLiteral("room")},
                {QStringLiteral("room_id"), QLatin1String(roomtest::kRoomId)},
                {QStringLiteral("params"), QJsonObject{{QStringLiteral("raw"), raw}}}};
    }

    void logInAs(const QString &userId, const QString &balance, bool inRoom = false)
    {
        TestSupport::signInAs(m_standin, m_session, userId);
        TestSupport::setUserField(m_standin, userId, QStringLiteral("availablescore"), QStringLiteral("500"));
        UserModel user = *m_session.usermodel();
        user.availablescore = balance;
        m_session.setUsermodel(user);
        if (!inRoom)
            return;
        m_main = new VLMMainViewController(m_session, nullptr);
        m_main->liveContext().setLiveInfo(roomtest::demoLive(true), userId);
        m_main->liveContext().setCurrentLiveID(QStringLiteral("501"));
        m_main->resize(800, 600);
        VLMSocketManage *hub = &m_main->hub();
        hub->setDelegate(m_main);
        hub->initSocket();
        WAIT_VERIFY(hub->socketIsConnected());
        QCOMPARE(hub->joinRoomWithID(QLatin1String(roomtest::kRoomId)), RoomSend::Written);
        // The layout is asked for once the join's answer is in.
        WAIT_VERIFY(!StandinRoom::of(m_standin)->framesOf(userId, QStringLiteral("pull_layout_sync")).isEmpty());
        TestSupport::quietWindow(100);
    }

    standin::Standin m_standin;
    TestSupport::TestMode m_testMode; // before the session, whose credential store is then the tests'
    UserSession m_session;
    VLMGiftPayments m_payments{m_session}; // outlives the consoles, as the application's
    LiveContext m_live;
    QJsonObject m_demo;
    TestSupport::RecordingAlerts m_alerts;
    QPointer<VLMMainViewController> m_main;
};

QTEST_MAIN(TstGifts)
#include "tst_gifts.moc"
