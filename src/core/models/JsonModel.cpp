// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "core/models/JsonModel.h"

#include <QLocale>

#include <limits>

namespace JsonModel {

QString numberText(double value)
{
    // Ids and counts arrive as integral numbers; keep them exact and without a decimal part.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.007199254740992e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<qint64> exactInteger(const QJsonValue &v)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (!v.isDouble())
        return std::nullopt;
    // toInteger gives the default back for a fraction or a number out of range: two different defaults tell
    // those apart from every real value.
    const qint64 low = v.toInteger(std::numeric_limits<qint64>::min());
    if (low != v.toInteger(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return low;
}

namespace {
// Text fields take texts as they are, numbers as their decimal text and true/false as "1"/"0".
template <class Value> bool readText(const Value &v, QString &out)
{
    switch (v.type()) {
    case QJsonValue::String:
        out = v.toString();
        return true;
    case QJsonValue::Double:
        // Integers (ids above all) in exact decimal; other numbers in their shortest form.
        if (const std::optional<qint64> n = exactInteger(QJsonValue(v)))
            out = QString::number(*n);
        else
            out = numberText(v.toDouble());
        return true;
    case QJsonValue::Bool:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    default:
        return false;
    }
}
} // namespace

bool read(const QJsonValue &v, QString &out)
{
    return readText(v, out);
}

bool read(QJsonValueConstRef v, QString &out)
{
    return readText(v, out);
}

namespace {
bool readNumber(const QJsonValue &v, double &out)
{
    switch (v.type()) {
    case QJsonValue::Double:
        out = v.toDouble();
        return true;
    case QJsonValue::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            out = d;
        return ok;
    }
    default:
        return false;
    }
}
} // namespace

bool read(const QJsonValue &v, int &out)
{
    double d = 0;
    if (!readNumber(v, d) || !std::isfinite(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}

bool read(const QJsonValue &v, qint64 &out)
{
    if (const std::optional<qint64> n = exactInteger(v)) {
        out = *n;
        return true;
    }
    double d = 0;
    if (!readNumber(v, d) || !std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return false;
    out = static_cast<qint64>(d);
    return true;
}

bool read(const QJsonValue &v, double &out)
{
    return readNumber(v, out);
}

bool read(const QJsonValue &v, bool &out)
{
    double d = 0;
    if (!readNumber(v, d))
        return false;
    out = d != 0;
    return true;
}

bool read(const QJsonValue &v, QJsonObject &out)
{
    if (!v.isObject())
        return false;
    out = v.toObject();
    return true;
}

bool read(const QJsonValue &v, QJsonArray &out)
{
    if (!v.isArray())
        return false;
    out = v.toArray();
    return true;
}

} // namespace JsonModel
