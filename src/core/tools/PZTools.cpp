// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/tools/PZTools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <qrencode.h>

#include <algorithm>
#include <memory>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace {
constexpr quint32 kLightThreshold = 0x999999; // recoloured QR pixels at or above this are light
constexpr int kComponentMax = 65535; // QColor keeps 16 bits a component

// A component as component x 255 cut to a whole number, computed on QColor's exact 16-bit value.
int cutComponent(int component16)
{
    return component16 * 255 / kComponentMax;
}

bool isRegionSubtag(const QString &part)
{
    if (part.size() == 2)
        return part.at(0).isLetter() && part.at(1).isLetter();
    return part.size() == 3 && part.at(0).isDigit() && part.at(1).isDigit() && part.at(2).isDigit();
}

bool isScriptSubtag(const QString &part)
{
    if (part.size() != 4)
        return false;
    for (QChar c : part) {
        if (!c.isLetter())
            return false;
    }
    return true;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The text before the first of the characters, or the whole text.
QString beforeAny(const QString &text, QStringView stops)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (stops.contains(text.at(i)))
            return text.left(i);
    }
    return text;
}

// The script a Chinese tag implies for its region; empty when the region does not settle it.
QString chineseScriptForRegion(const QString &region)
{
    static const QStringList kSimplified{QStringLiteral("CN"), QStringLiteral("SG"), QStringLiteral("MY")};
    static const QStringList kTraditional{QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
    if (kSimplified.contains(region))
        return QStringLiteral("Hans");
    if (kTraditional.contains(region))
        return QStringLiteral("Hant");
    return {};
}
} // namespace

QString PZTools::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString PZTools::SHA256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString PZTools::dataTOjsonString(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented));
    qWarning().noquote() << "Got an error:"
                         << "only an object or an array can be written as JSON text";
    return {};
}

QJsonValue PZTools::jsonStringToNSDictionary(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    return doc.array();
}

QString PZTools::strOrEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    return value.toString();
}

QString PZTools::strOrEmpty(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QString(QLatin1String(""));
    return strOrEmpty(value.toVariant());
}

QString PZTools::deleteSWspaceAndBreak(const QString &text)
{
    return text.trimmed();
}

bool PZTools::validateEmail(const QString &text)
{
    static const QRegularExpression kPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return kPattern.match(text).hasMatch();
}

QString PZTools::getAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(VELMORA_VERSION) : version;
}

QString PZTools::getCurrentLanguage()
{
    return languageForPreferredLanguages(QLocale::system().uiLanguages());
}

QString PZTools::languageForPreferredLanguages(const QStringList &preferred)
{
    if (!preferred.isEmpty() && normalizedLanguageTag(preferred.first()) == QLatin1String("zh-Hans-CN"))
        return QStringLiteral("zh_CN");
    return QStringLiteral("en_US");
}

QString PZTools::normalizedLanguageTag(const QString &tag)
{
    // POSIX forms ("zh_CN.UTF-8@euro") carry an encoding and a modifier that are no part of the language.
    QString cleaned = beforeAny(tag.trimmed(), u".@");
    cleaned.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList parts = cleaned.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};

    const QString language = parts.first().toLower();
    QString script;
    QString region;
    QStringList rest;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i == 1 && isScriptSubtag(part))
            script = part.left(1).toUpper() + part.mid(1).toLower();
        else if (region.isEmpty() && rest.isEmpty() && isRegionSubtag(part))
            region = part.toUpper();
        else
            rest.append(part);
    }
    if (script.isEmpty() && language == QLatin1String("zh") && !region.isEmpty())
        script = chineseScriptForRegion(region);

    QStringList out{language};
    if (!script.isEmpty())
        out.append(script);
    if (!region.isEmpty())
        out.append(region);
    out.append(rest);
    return out.join(QLatin1Char('-'));
}

QString PZTools::getCurrentTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QImage PZTools::createQRForString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        qWarning().noquote() << "QR code not made for a text of" << bytes.size() << "bytes";
        return {};
    }
    const int width = code->width;
    QImage image(width, width, QImage::Format_Grayscale8);
    for (int y = 0; y < width; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = (code->data[y * width + x] & 0x01) ? 0 : 255;
    }
    return image;
}

QImage PZTools::createNonInterpolatedUIImageFormCIImage(const QImage &image, qreal size)
{
    if (image.isNull() || size <= 0)
        return {};
    const qreal scale = std::min(size / image.width(), size / image.height());
    const int width = static_cast<int>(image.width() * scale);
    const int height = static_cast<int>(image.height() * scale);
    if (width < 1 || height < 1)
        return {};
    return image.convertToFormat(QImage::Format_Grayscale8)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage PZTools::codeImageWithString(const QString &text, qreal size)
{
    return createNonInterpolatedUIImageFormCIImage(createQRForString(text), size);
}

QImage PZTools::codeImageWithString(const QString &text, qreal size, const QColor &color)
{
    const QImage grey = codeImageWithString(text, size);
    if (grey.isNull())
        return {};
    QImage image = grey.convertToFormat(QImage::Format_ARGB32);
    const QRgba64 wanted = color.toRgb().rgba64();
    const QRgb dark = qRgba(cutComponent(wanted.red()), cutComponent(wanted.green()), cutComponent(wanted.blue()), 255);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 rgb = line[x] & 0xFFFFFFu;
            line[x] = rgb >= kLightThreshold ? qRgba(0, 0, 0, 0) : dark;
        }
    }
    return image;
}

QString PZTools::stringFromColor(const QColor &color)
{
    switch (color.spec()) {
    case QColor::Rgb:
    case QColor::Hsv:
    case QColor::Hsl:
    case QColor::ExtendedRgb:
        break;
    default:
        return QStringLiteral("0xFFFFFF");
    }
    const QRgba64 rgb = color.toRgb().rgba64();
    return QStringLiteral("0x%1%2%3")
        .arg(cutComponent(rgb.red()), 2, 16, QLatin1Char('0'))
        .arg(cutComponent(rgb.green()), 2, 16, QLatin1Char('0'))
        .arg(cutComponent(rgb.blue()), 2, 16, QLatin1Char('0'));
}

QColor PZTools::colorWithString(const QString &text)
{
    return colorWithRGBHex(numberWithHexString(text), 1.0);
}

quint32 PZTools::numberWithHexString(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (trimmed.size() >= 2 && trimmed.at(0) == QLatin1Char('0')
        && (trimmed.at(1) == QLatin1Char('x') || trimmed.at(1) == QLatin1Char('X')))
        i = 2;
    quint64 value = 0;
    for (; i < trimmed.size(); ++i) {
        const int digit = hexDigitValue(trimmed.at(i));
        if (digit < 0)
            break;
        value = std::min<quint64>(value * 16 + static_cast<quint64>(digit), 0xFFFFFFFFull);
    }
    return static_cast<quint32>(value);
}

QColor PZTools::colorWithRGBHex(quint32 hex, qreal alpha)
{
    QColor color(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                 static_cast<int>(hex & 0xFF));
    color.setAlphaF(static_cast<float>(std::clamp<qreal>(alpha, 0.0, 1.0)));
    return color;
}
