// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
// Pictures of the demo data, drawn on first request and then kept on the CDN like any uploaded file: the covers of
// the demo lives ("lives/<id>/cover.jpg") and of the generated catalog ("catalog/<n>.jpg"), a coloured band with a
// simple motif and the live's title; and the users' avatars ("avatars/<id>.png"), a coloured disc with the first
// character of the nickname. Texts only where fonts can be had (a GUI application).
#include "Standin.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace standin {
namespace {

constexpr int kCoverWidth = 640;
constexpr int kCoverHeight = 320; // the 2:1 of the covers the client uploads
constexpr int kAvatarSize = 160;

bool fontsAvailable()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QImage drawnCover(int seed, const QString &title)
{
    QImage image(kCoverWidth, kCoverHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = (seed * 67) % 360;
    QLinearGradient band(0, 0, kCoverWidth, kCoverHeight);
    band.setColorAt(0, QColor::fromHsv(hue, 150, 190));
    band.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 190, 120));
    p.fillRect(image.rect(), band);
    // Soft rings and a cross: a picture, not a photo.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawEllipse(QPointF(kCoverWidth * 0.82, kCoverHeight * 0.25), 170, 170);
    p.drawEllipse(QPointF(kCoverWidth * 0.1, kCoverHeight * 0.95), 120, 120);
    p.setBrush(QColor(255, 255, 255, 210));
    const QPointF c(kCoverWidth * 0.82, kCoverHeight * 0.25);
    p.drawRoundedRect(QRectF(c.x() - 16, c.y() - 48, 32, 96), 6, 6);
    p.drawRoundedRect(QRectF(c.x() - 48, c.y() - 16, 96, 32), 6, 6);
    if (title.isEmpty() || !fontsAvailable())
        return image;
    QFont font = p.font();
    font.setPixelSize(46);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // In the middle band, which every crop of the cover keeps.
    p.drawText(QRect(36, 90, kCoverWidth - 200, 140), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
    return image;
}

QImage drawnAvatar(int seed, const QString &nickname)
{
    QImage image(kAvatarSize, kAvatarSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((seed * 53) % 360, 120, 200));
    p.drawEllipse(image.rect());
    if (nickname.isEmpty() || !fontsAvailable())
        return image;
    QFont font = p.font();
    font.setPixelSize(kAvatarSize / 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, nickname.left(1));
    return image;
}

} // namespace

QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

std::optional<QByteArray> demoPicture(const Standin &standin, const QString &path)
{
    static const QRegularExpression livePath(QStringLiteral("^lives/(\\d{1,9})/cover\\.jpg$"));
    static const QRegularExpression catalogPath(QStringLiteral("^catalog/(\\d{1,9})\\.jpg$"));
    static const QRegularExpression avatarPath(QStringLiteral("^avatars/(\\d{1,9})\\.png$"));
    if (const auto m = avatarPath.match(path); m.hasMatch()) {
        const auto user = standin.user(m.captured(1));
        const QString nickname = user ? user->value(QStringLiteral("nickname")).toString() : QString();
        return encodedImage(drawnAvatar(m.captured(1).toInt(), nickname), "PNG");
    }
    if (const auto m = livePath.match(path); m.hasMatch()) {
        const auto live = standin.live(m.captured(1));
        if (!live || live->value(QStringLiteral("img_thumb")).toString() != path)
            return std::nullopt;
        return encodedImage(drawnCover(m.captured(1).toInt(), live->value(QStringLiteral("title")).toString()), "JPG");
    }
    if (const auto m = catalogPath.match(path); m.hasMatch())
        return encodedImage(drawnCover(m.captured(1).toInt() * 5 + 3, QString()), "JPG");
    return std::nullopt;
}

} // namespace standin
