// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Gifts, tips and invitations. The gifts every live offers come from data/gifts.json ("gifts"); their pictures are
// drawn here at start and served on the CDN under the paths the gifts name ("gifts/flower_s.png" small,
// "gifts/flower.png" large), so nothing but code is kept for them. "/api/v2/record/gift"
// charges the caller's "availablescore" the gift's own price and keeps the record under "gift_records"; a gift the
// balance does not cover, an unknown gift or a price other than the gift's is refused and charges nothing.
// "/api/v1/videoreward" takes a positive whole "score" from the caller's "score" (refused above it) and keeps it
// under "tips". "/api/v1/send/intive" checks every address and keeps the invitation under "invitations".
#include "Standin.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtMath>

#include <array>

namespace standin {
namespace {

// The caller's record changed by `change`; false when the caller is no demo user.
bool changeUser(Standin &standin, const QString &userId, const std::function<void(QJsonObject &)> &change)
{
    // QJsonObject and QJsonArray hand out copies, so a change to one user has to travel back up:
    // the user into the array, the array into the data. Without either write the change is lost.
    // Ids are compared as idText gives them, and the search ends at the first match.
    QJsonArray users = standin.data().value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        if (idText(user.value(QStringLiteral("id"))) != userId)
            continue;
        // The callback edits the copy in place. The write-back below happens even when it leaves
        // the user as it was, as charge does on a refusal.
        change(user);
        users.replace(i, user);
        standin.data().insert(QStringLiteral("users"), users);
        return true;
    }
    // The callback has not run in this case, which is how charge tells an unknown user from a
    // balance that is too low.
    return false;
}

// Reads an amount sent as text, taking plain digits only, so "-5", "1.5", "+5" and an empty text
// give nullopt. "0" is accepted here and left to the caller to refuse.
std::optional<qint64> whole(const QString &text)
{
    // Fifteen digits at most: 999999999999999 is far below the limit of qint64, so the conversion
    // below cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Appends a record to the named list in the shared data. A list that does not exist yet reads as
// an empty array, so the first record creates it, and records stay in the order they came. The
// array is a copy and must be inserted again.
void keep(Standin &standin, const char *list, const QJsonObject &record)
{
    QJsonArray kept = standin.data().value(QLatin1String(list)).toArray();
    kept.append(record);
    standin.data().insert(QLatin1String(list), kept);
}

// Takes `amount` from the caller's balance field; the error to answer with when it cannot.
std::optional<Reply> charge(Standin &standin, const QString &userId, const QString &field, qint64 amount)
{
    // Set from inside the callback, because changeUser only reports whether the user was found.
    // Both outcomes are needed: user missing, or user found but short of money.
    std::optional<Reply> refusal;
    const bool known = changeUser(standin, userId, [&](QJsonObject &user) {
        // The balance goes through text before it becomes a number; text that is no number counts
        // as 0 and covers no positive amount.
        const qint64 balance = idText(user.value(field)).toLongLong();
        if (balance < amount) {
            refusal = Standin::error(400, QStringLiteral("V币余额不足"));
            return;
        }
        // The new balance is stored as a string. With 100 and an amount of 30 the field becomes
        // "70"; an amount equal to the balance is allowed and leaves "0".
        user.insert(field, QString::number(balance - amount));
    });
    if (!known)
        return Standin::error(401, QStringLiteral("请重新登录"));
    // Empty means the amount has been taken, so callers must treat an empty result as success and
    // keep their record only then.
    return refusal;
}

// ---- gift pictures: drawn on a 240 x 240 canvas, scaled to the size asked for ----------------------------------

void drawFlower(QPainter &p)
{
    // The stem comes first, so that the petals painted later cover its upper end.
    p.setPen(QPen(QColor(46, 125, 50), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(120, 130), QPointF(120, 225));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(76, 175, 80));
    // The two leaves share one point on the stem, (120, 190). The sign of the angle picks the side
    // of that point, and the turn makes both droop outwards. Save and restore keep each turn from
    // adding to the next.
    for (const qreal angle : {-35.0, 35.0}) {
        p.save();
        p.translate(120, 190);
        p.rotate(angle);
        p.drawEllipse(QRectF(angle < 0 ? -62 : 2, -14, 60, 28));
        p.restore();
    }
    p.setBrush(QColor(236, 64, 122));
    // Six petals, 60 degrees apart, around (120, 95). Each starts 8 units from that point, inside
    // the centre disc of radius 26 that is painted last and hides the inner ends.
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.translate(120, 95);
        p.rotate(i * 60);
        p.drawEllipse(QRectF(-24, -78, 48, 70));
        p.restore();
    }
    p.setBrush(QColor(255, 202, 40));
    p.drawEllipse(QPointF(120, 95), 26, 26);
}

// Draws with the pen and brush the caller has set, and around the origin, so drawClap can place,
// tilt and mirror the same hand twice.
void drawHand(QPainter &p)
{
    // An open hand, palm towards the viewer, fingers up; its origin is the wrist.
    p.drawRoundedRect(QRectF(-38, -95, 76, 90), 30, 30);
    // Left edge, top and length of each finger. Top plus length ends at -88 or -90, a little below
    // the palm's top edge at -95, so no finger is detached from the palm.
    const qreal fingers[][3] = {{-36, -150, 62}, {-17, -162, 72}, {2, -158, 68}, {20, -142, 54}};
    for (const auto &f : fingers)
        p.drawRoundedRect(QRectF(f[0], f[1], 17, f[2]), 8.5, 8.5);
    p.save();
    p.translate(-34, -50);
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-9, -55, 18, 58), 9, 9);
    p.restore();
}

void drawClap(QPainter &p)
{
    p.setPen(QPen(QColor(191, 120, 60), 4));
    p.setBrush(QColor(255, 204, 128));
    // Two hands leaning towards each other.
    for (const int side : {-1, 1}) {
        p.save();
        // Painter transforms apply to the shape in reverse order: the hand is scaled, then tilted,
        // then moved. For side 1 the x scale is -0.82, which mirrors the hand; side -1 keeps it as
        // drawn. The tilt of 14 degrees leans the fingers inwards, and the thumbs end up outside.
        p.translate(120 + side * 46, 232);
        p.rotate(-side * 14);
        p.scale(-side * 0.82, 0.82);
        drawHand(p);
        p.restore();
    }
    p.setPen(QPen(QColor(255, 179, 0), 9, Qt::SolidLine, Qt::RoundCap));
    for (const auto &[x1, y1, x2, y2] :
         {std::array{120, 40, 120, 10}, std::array{88, 50, 66, 26}, std::array{152, 50, 174, 26}})
        p.drawLine(x1, y1, x2, y2);
}

void drawCup(QPainter &p)
{
    const QColor gold(255, 193, 7);
    const QColor dark(191, 144, 0);
    p.setPen(QPen(dark, 12));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 90 and running 180 gives the left half of the ellipse, starting at -90 the right half: the
    // two handles.
    p.drawArc(QRectF(30, 45, 70, 80), 90 * 16, 180 * 16);
    p.drawArc(QRectF(140, 45, 70, 80), -90 * 16, 180 * 16);
    p.setPen(QPen(dark, 4));
    p.setBrush(gold);
    QPainterPath bowl;
    bowl.moveTo(60, 30);
    bowl.lineTo(180, 30);
    bowl.cubicTo(180, 120, 150, 150, 120, 150);
    bowl.cubicTo(90, 150, 60, 120, 60, 30);
    p.drawPath(bowl);
    p.drawRect(QRectF(108, 150, 24, 35));
    p.drawRoundedRect(QRectF(70, 185, 100, 30), 6, 6);
    // A star on the bowl.
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between radius 26 and 11. The first angle is -90
    // because y grows downwards, which puts the first point on top at (120, 54); the next is an
    // inner corner near (126.5, 71.1).
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 11 : 26;
        const qreal a = qDegreesToRadians(-90.0 + i * 36);
        star << QPointF(120 + r * std::cos(a), 80 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 248, 225));
    p.drawPolygon(star);
}

void drawRocket(QPainter &p)
{
    // The rocket is described upright around the middle of the canvas and turned 45 degrees, so
    // its nose points to the upper right. The transform is not restored, which suits a painter
    // used for one picture only.
    p.translate(120, 120);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    // Flame, fins, body, nose and window, from the tail up.
    QPainterPath flame;
    flame.moveTo(-22, 62);
    flame.quadTo(0, 125, 22, 62);
    p.setBrush(QColor(255, 112, 67));
    p.drawPath(flame);
    p.setBrush(QColor(255, 213, 79));
    p.drawEllipse(QRectF(-11, 60, 22, 38));
    p.setBrush(QColor(229, 57, 53));
    for (const int side : {-1, 1}) {
        QPolygonF fin;
        fin << QPointF(side * 26, 10) << QPointF(side * 56, 62) << QPointF(side * 24, 58);
        p.drawPolygon(fin);
    }
    // Painted after the flame and fins to cover their inner edges: the flame starts at y 62, while
    // the body reaches down to 66.
    QPainterPath body;
    body.moveTo(0, -100);
    body.cubicTo(42, -60, 36, 30, 26, 66);
    body.lineTo(-26, 66);
    body.cubicTo(-36, 30, -42, -60, 0, -100);
    p.setBrush(QColor(236, 239, 241));
    p.setPen(QPen(QColor(144, 164, 174), 4));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(229, 57, 53));
    QPainterPath nose;
    nose.moveTo(0, -100);
    nose.cubicTo(20, -84, 28, -70, 30, -58);
    nose.lineTo(-30, -58);
    nose.cubicTo(-28, -70, -20, -84, 0, -100);
    p.drawPath(nose);
    p.setBrush(QColor(41, 182, 246));
    p.setPen(QPen(QColor(144, 164, 174), 5));
    p.drawEllipse(QPointF(0, -20), 17, 17);
}

// The picture named by a gift's path ("gifts/rocket_s.png": the rocket, small), as PNG; empty for an unknown name.
QByteArray giftPicture(const QString &path)
{
    // Every drawing works on the same 240 x 240 canvas, so a new gift needs only a function and an
    // entry here.
    static const QHash<QString, void (*)(QPainter &)> drawings{{QStringLiteral("flower"), drawFlower},
                                                               {QStringLiteral("clap"), drawClap},
                                                               {QStringLiteral("cup"), drawCup},
                                                               {QStringLiteral("rocket"), drawRocket}};
    // Folder and extension play no part in the choice: "gifts/rocket_s.png" gives "rocket_s", and
    // without its suffix "rocket".
    QString name = QFileInfo(path).completeBaseName();
    const bool small = name.endsWith(QLatin1String("_s"));
    if (small)
        name.chop(2);
    const auto draw = drawings.value(name);
    if (!draw)
        return {};
    const int side = small ? 100 : 240;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved. The scale maps the 240-unit
        // canvas to the side wanted, so at 100 pixels a length of 24 units becomes 10.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 240.0, side / 240.0);
        draw(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void registerGiftRoutes(Standin &standin)
{
    // Read from the Qt resources built into the program. If the file cannot be opened, the gifts
    // already in the data stay as they are.
    QFile file(QStringLiteral(":/standin/gifts.json"));
    if (file.open(QIODevice::ReadOnly))
        standin.data().insert(QStringLiteral("gifts"),
                              QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("gifts")));
    for (const QJsonValue &gift : standin.data().value(QStringLiteral("gifts")).toArray())
        for (const char *key : {"img_small", "thumb_img"}) {
            // The size follows from the "_s" in the path, not from which of the two keys holds it.
            // Paths that are missing or name no known drawing add nothing to the CDN.
            const QString path = gift[QLatin1String(key)].toString();
            const QByteArray picture = path.isEmpty() ? QByteArray() : giftPicture(path);
            if (!picture.isEmpty())
                standin.putCdnFile(path, picture);
        }

    // The handlers hold a reference to standin, which must therefore outlive the routes.
    standin.http().route(QStringLiteral("/api/v2/gifts"), [&standin](const Request &r) {
        if (!standin.caller(r))
            return Standin::error(401, QStringLiteral("请重新登录"));
        if (!standin.live(r.param(QStringLiteral("liveid"))))
            return Standin::error(404, QStringLiteral("直播不存在"));
        return Standin::ok(standin.data().value(QStringLiteral("gifts")).toArray());
    });

    standin.http().route(QStringLiteral("/api/v2/record/gift"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("liveid"));
        if (!standin.live(liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        QJsonObject gift;
        // The loop runs on after a match, so of several gifts with the same id the last one
        // counts.
        for (const QJsonValue &g : standin.data().value(QStringLiteral("gifts")).toArray())
            if (idText(g[QStringLiteral("id")]) == r.param(QStringLiteral("gift_id")))
                gift = g.toObject();
        if (gift.isEmpty())
            return Standin::error(404, QStringLiteral("礼物不存在"));
        const QString price = idText(gift.value(QStringLiteral("price")));
        // Compared as text: for a price of "50", "050" is refused too.
        if (r.param(QStringLiteral("price")) != price)
            return Standin::error(400, QStringLiteral("礼物价格有误"));
        // Charging comes after all other checks, since nothing later gives the amount back, and
        // the record is kept only once it has succeeded.
        if (const auto refused = charge(standin, *userId, QStringLiteral("availablescore"), price.toLongLong()))
            return *refused;
        keep(standin, "gift_records",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("liveid"), liveId},
              {QStringLiteral("gift_id"), idText(gift.value(QStringLiteral("id")))},
              {QStringLiteral("price"), price}});
        return Standin::ok();
    });

    standin.http().route(QStringLiteral("/api/v1/videoreward"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        const QString liveId = r.param(QStringLiteral("live_id"));
        if (!standin.live(liveId))
            return Standin::error(404, QStringLiteral("直播不存在"));
        // Both an unreadable amount and zero end here; a charge of zero would otherwise pass with
        // any balance.
        const auto score = whole(r.param(QStringLiteral("score")));
        if (!score || *score <= 0)
            return Standin::error(400, QStringLiteral("打赏金额有误"));
        if (const auto refused = charge(standin, *userId, QStringLiteral("score"), *score))
            return *refused;
        // The score is written from the number, so "007" is kept as "7".
        keep(standin, "tips",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("live_id"), liveId},
              {QStringLiteral("score"), QString::number(*score)}});
        return Standin::ok();
    });

    standin.http().route(QStringLiteral("/api/v1/send/intive"), [&standin](const Request &r) {
        const auto userId = standin.caller(r);
        if (!userId)
            return Standin::error(401, QStringLiteral("请重新登录"));
        if (r.param(QStringLiteral("intive_way")) != QLatin1String("email")
            || r.param(QStringLiteral("substance_type")) != QLatin1String("live"))
            return Standin::error(400, QStringLiteral("参数错误"));
        if (!standin.live(r.param(QStringLiteral("intive_id"))))
            return Standin::error(404, QStringLiteral("直播不存在"));
        static const QRegularExpression address(QStringLiteral("^[^@\\s,]+@[^@\\s,]+\\.[A-Za-z]{2,}$"));
        // Empty entries are not skipped, so an empty list or a trailing comma yields an empty
        // address, which the pattern refuses. Spaces around an address are refused as well.
        const QStringList emails = r.param(QStringLiteral("emailstr")).split(QLatin1Char(','));
        for (const QString &email : emails)
            if (!address.match(email).hasMatch())
                return Standin::error(400, QStringLiteral("邮件地址有误: %1").arg(email));
        // Reached only when every address has passed, so one bad entry keeps the whole invitation
        // out. It is recorded; no mail is sent here.
        keep(standin, "invitations",
             {{QStringLiteral("user"), *userId},
              {QStringLiteral("intive_id"), r.param(QStringLiteral("intive_id"))},
              {QStringLiteral("emails"), QJsonArray::fromStringList(emails)}});
        return Standin::ok();
    });
}

} // namespace standin
