// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The one rule for member and account ids. An id is a positive 64-bit decimal number: "0012", " 12" and 12 name the
// same member; an id that is empty, not a decimal number, out of range or not above 0 names nobody and matches
// nothing, not even itself. Ids arrive from the wire as texts or as JSON numbers; numbers are read as exact 64-bit
// integers, never through a double.

#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace MemberId {

// The number the id names, or 0 when it names nobody.
[[nodiscard]] qint64 number(QStringView id);
[[nodiscard]] inline qint64 number(const QString &id)
{
    return number(QStringView(id));
}
// The number a wire value names: an exact positive integer, or a text that names one; 0 for anything else.
[[nodiscard]] qint64 number(const QJsonValue &value);
// Both ids name the same member.
[[nodiscard]] bool same(QStringView a, QStringView b);
// An id from the wire as text: a text as it is, an integral number in exact decimal, anything else (a fraction, a
// number out of 64-bit range, true/false, objects) the empty text.
[[nodiscard]] QString text(const QJsonValue &value);
// The id as it goes on the wire: the number when the text names one, otherwise the text unchanged.
[[nodiscard]] QJsonValue toJson(const QString &id);

} // namespace MemberId
