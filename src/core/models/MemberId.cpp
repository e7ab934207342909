// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/MemberId.h"

#include "core/models/JsonModel.h"

#include <QtNumeric>

namespace MemberId {

qint64 number(QStringView id)
{
    // Read in place and by hand: ids are compared for nearly every received room message.
    id = id.trimmed();
    if (id.startsWith(u'+'))
        id = id.mid(1);
    if (id.isEmpty())
        return 0;
    qint64 n = 0;
    for (const QChar c : id) {
        if (c < u'0' || c > u'9' || qMulOverflow(n, qint64(10), &n) || qAddOverflow(n, qint64(c.unicode() - u'0'), &n))
            return 0;
    }
    return n;
}

qint64 number(const QJsonValue &value)
{
    if (value.isString())
        return number(QStringView(value.toString()));
    const std::optional<qint64> n = JsonModel::exactInteger(value);
    return n && *n > 0 ? *n : 0;
}

bool same(QStringView a, QStringView b)
{
    const qint64 x = number(a);
    return x > 0 && x == number(b);
}

QString text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        if (const std::optional<qint64> n = JsonModel::exactInteger(value))
            return QString::number(*n);
    }
    return {};
}

QJsonValue toJson(const QString &id)
{
    const qint64 n = number(QStringView(id));
    return n > 0 ? QJsonValue(n) : QJsonValue(id);
}

} // namespace MemberId
