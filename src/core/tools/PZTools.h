// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Small exact jobs every part of the client calls: digests, JSON text in and out, version and language, time,
// e-mail checking, QR images and colours as text. Class operations only.

#include <QColor>
#include <QImage>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;

class PZTools {
public:
    PZTools() = delete;

    // ---- digests -----------------------------------------------------------------------------------------------
    // Lowercase hexadecimal MD5 of the text's UTF-8 bytes.
    [[nodiscard]] static QString md5(const QString &text);
    // Lowercase hexadecimal SHA-256 of the text's UTF-8 bytes (the same as ASCII for ASCII text, and no character
    // of other text is lost).
    [[nodiscard]] static QString SHA256(const QString &text);

    // ---- JSON text ---------------------------------------------------------------------------------------------
    // JSON text of an object or array, pretty-printed (one member per line). A null text when not writable.
    [[nodiscard]] static QString dataTOjsonString(const QJsonValue &value);
    // The object or array the text holds; an undefined value when the text is not JSON.
    [[nodiscard]] static QJsonValue jsonStringToNSDictionary(const QString &text);

    // ---- texts -------------------------------------------------------------------------------------------------
    // The value as text; the empty text for an absent (invalid) or null value.
    [[nodiscard]] static QString strOrEmpty(const QVariant &value);
    [[nodiscard]] static QString strOrEmpty(const QJsonValue &value);
    // The text without white space and line breaks at both ends.
    [[nodiscard]] static QString deleteSWspaceAndBreak(const QString &text);
    // Yes when the whole text is an e-mail address (the last label has two to four letters).
    [[nodiscard]] static bool validateEmail(const QString &text);

    // ---- application and time ----------------------------------------------------------------------------------
    // The application's short version: the one set on the application object, else the build's version.
    [[nodiscard]] static QString getAppVersion();
    // "zh_CN" when the user's first preferred interface language is Simplified Chinese for China, else "en_US".
    [[nodiscard]] static QString getCurrentLanguage();
    // The same decision for a given list of preferred languages, first most preferred (BCP 47 or POSIX tags).
    [[nodiscard]] static QString languageForPreferredLanguages(const QStringList &preferred);
    // A language tag in the full "language-Script-REGION" form where the script follows from the region
    // ("zh_CN", "zh-CN" -> "zh-Hans-CN"; "zh-TW" -> "zh-Hant-TW"); tags without a region keep their form.
    [[nodiscard]] static QString normalizedLanguageTag(const QString &tag);
    // The current local time as "yyyy-MM-dd HH:mm:ss".
    [[nodiscard]] static QString getCurrentTime();

    // ---- QR codes ----------------------------------------------------------------------------------------------
    // The QR code (correction level M) of the text's UTF-8 bytes, one pixel per module, dark 0 and light 255 on
    // a grey-scale image without a quiet zone. A null image when the text cannot be encoded (the empty text).
    [[nodiscard]] static QImage createQRForString(const QString &text);
    // The QR code scaled to fit a square of the size, modules kept sharp.
    [[nodiscard]] static QImage codeImageWithString(const QString &text, qreal size);
    // The same with dark modules in the colour and light ones transparent.
    [[nodiscard]] static QImage codeImageWithString(const QString &text, qreal size, const QColor &color);
    // The image scaled by the smaller of size / width and size / height, without smoothing, as grey scale.
    [[nodiscard]] static QImage createNonInterpolatedUIImageFormCIImage(const QImage &image, qreal size);

    // ---- colours -----------------------------------------------------------------------------------------------
    // "0x" and six lowercase hexadecimal digits RRGGBB; "0xFFFFFF" for a colour that is not RGB-based (CMYK,
    // invalid).
    [[nodiscard]] static QString stringFromColor(const QColor &color);
    // The opaque colour of a hexadecimal RRGGBB text ("0x" allowed). A text that is not hexadecimal gives black.
    [[nodiscard]] static QColor colorWithString(const QString &text);
    // The number of a hexadecimal text: leading white space and "0x" skipped, hexadecimal digits read as far as
    // they go (0 when there are none), capped at 0xFFFFFFFF.
    [[nodiscard]] static quint32 numberWithHexString(const QString &text);
    // Red from bits 16 to 23, green from 8 to 15, blue from 0 to 7, with the alpha.
    [[nodiscard]] static QColor colorWithRGBHex(quint32 hex, qreal alpha);

    // ---- buttons -----------------------------------------------------------------------------------------------
    // The button's title in the system font of the size, in the colour (red when the colour is invalid), centred.
    // A widget operation: it is part of the UI library.
    static void setButtonColor(QAbstractButton *button, const QColor &color, qreal fontSize);
};
