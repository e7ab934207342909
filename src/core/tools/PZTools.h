// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Small exact jobs every part of the client calls: digests, JSON text in and out, version and language, time,
// e-mail checking, QR images and colours as text. Class operations only.

#include <QJsonValue>
#include <QString>
#include <QVariant>

class PZTools {
public:
    PZTools() = delete;

    // Lowercase hexadecimal MD5 of the text's UTF-8 bytes.
    [[nodiscard]] static QString md5(const QString &text);
    // JSON text of an object or array, pretty-printed (one member per line). A null text when not writable.
    [[nodiscard]] static QString dataTOjsonString(const QJsonValue &value);
    // The object or array the text holds; an undefined value when the text is not JSON.
    [[nodiscard]] static QJsonValue jsonStringToNSDictionary(const QString &text);
};
