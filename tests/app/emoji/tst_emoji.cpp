// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Members' emoji in the texts of a live, with the interface font the client's start sets: a chat row, a row of the
// online list and the gift banner draw them in colour (a monochrome or missing glyph has no colour at all).
#include "console/chat/VLMChatViewController.h"
#include "console/online/VLMOnlineUserCellView.h"
#include "core/session/LiveContext.h"
#include "core/session/UserSession.h"
#include "interaction/gifts/VLMGiftViews.h"
#include "platform/app/InterfaceFont.h"

#include "WidgetPixels.h"

#include <QFontDatabase>
#include <QLabel>
#include <QtTest>

namespace {

// Pixels of the yellow the colour emoji faces and hands are drawn in; text, backgrounds and grey edges have none.
int yellowPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.alpha() > 200 && colour.hsvHue() >= 30 && colour.hsvHue() <= 60
                             && colour.hsvSaturation() > 120 && colour.value() > 150
                         ? 1
                         : 0;
        }
    return count;
}

} // namespace

class TstEmoji : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InterfaceFont::apply();
        // The interface's family draws Chinese; the colour emoji family follows it.
        const QStringList families = QGuiApplication::font().families();
        QVERIFY2(families.size() == 2,
                 qPrintable(
                     QStringLiteral("no colour emoji font is installed: %1").arg(families.join(QStringLiteral(", ")))));
        QVERIFY(QFontDatabase::writingSystems(families.first()).contains(QFontDatabase::SimplifiedChinese));
    }

    void drawnInColour_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("emoji");
        for (const QString &place : {QStringLiteral("chat"), QStringLiteral("online"), QStringLiteral("banner")})
            for (const QString &emoji : {QStringLiteral("👍"), QStringLiteral("😀")})
                QTest::addRow("%s %s", qPrintable(place), qPrintable(emoji)) << place << emoji;
    }
    void drawnInColour()
    {
        QFETCH(QString, place);
        QFETCH(QString, emoji);
        const QString text = QStringLiteral("好的") + emoji;
        QImage drawn;
        if (place == QLatin1String("chat")) {
            VLMChatCell cell;
            cell.resize(240, 40);
            TopicMessageModel message;
            message.nickname = QStringLiteral("王医生");
            message.content = text;
            cell.setModel(message);
            drawn = TestSupport::paintedImage(*cell.msgLabel());
        } else if (place == QLatin1String("online")) {
            UserSession session;
            LiveContext live;
            VLMOnlineUserCellView cell(live, session);
            cell.resize(300, 50);
            auto member = std::make_shared<VLMOnlineUserModel>();
            member->uasid = QStringLiteral("10004");
            member->nickname = text;
            cell.setModel(member);
            drawn = TestSupport::paintedImage(*cell.nameLabel());
        } else {
            VLMSmallGiftView banner(QRect(20, 20, 200, 50));
            VLMAnimationModel gift;
            gift.userName = text;
            gift.giftName = QStringLiteral("鲜花");
            banner.updataGiftWith(gift);
            drawn = TestSupport::paintedImage(*banner.textLabel());
        }
        QVERIFY2(yellowPixels(drawn) >= 20, qPrintable(QStringLiteral("%1 yellow pixels").arg(yellowPixels(drawn))));
    }
};

QTEST_MAIN(TstEmoji)
#include "tst_emoji.moc"
