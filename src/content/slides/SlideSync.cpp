// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/SlideSync.h"

#include "core/settings/AppSettings.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace SlideSync {

namespace {

int component(double fraction)
{
    return std::clamp(static_cast<int>(fraction * 255.0), 0, 255);
}

QString fixed1(double v)
{
    return QString::asprintf("%.1f", v);
}

} // namespace

QString colorText(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QString::asprintf("0x%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()),
                             component(rgb.blueF()));
}

QColor colorFrom(const QJsonValue &value)
{
    bool ok = false;
    quint32 bits = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        ok = d >= 0 && d <= 0xffffff && std::isfinite(d);
        bits = ok ? static_cast<quint32>(d) : 0;
    } else if (value.isString()) {
        QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        if (!text.isEmpty() && text.size() <= 8)
            bits = text.toUInt(&ok, 16);
    }
    if (!ok)
        return QColor(255, 0, 0);
    return QColor((bits >> 16) & 0xff, (bits >> 8) & 0xff, bits & 0xff);
}

std::optional<double> numberFrom(const QJsonValue &value)
{
    double d = 0;
    bool ok = false;
    if (value.isDouble()) {
        d = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        d = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QJsonArray pointJson(const QPointF &page)
{
    return QJsonArray{fixed1(page.x()), fixed1(page.y())};
}

std::optional<QPointF> pointFrom(const QJsonValue &value)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() < 2)
        return std::nullopt;
    const auto x = numberFrom(pair.first());
    const auto y = numberFrom(pair.last());
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

std::optional<Stroke> strokeFrom(const QJsonValue &record)
{
    if (!record.isObject())
        return std::nullopt;
    const QJsonObject object = record.toObject();
    Stroke stroke;
    stroke.color = colorFrom(object.value(QLatin1String("color")));
    const auto width = numberFrom(object.value(QLatin1String("size")));
    stroke.width = width && *width > 0 ? std::min(*width, 100.0) : 2.0;
    const QJsonArray line = object.value(QLatin1String("line")).toArray();
    const qsizetype count = std::min(line.size(), kMaxPointsPerStroke);
    stroke.points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        if (const auto p = pointFrom(line.at(i)))
            stroke.points.append(*p);
    if (stroke.points.isEmpty())
        return std::nullopt;
    return stroke;
}

QJsonObject newStroke(int width, const std::optional<QColor> &color)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("line")},
                       {QStringLiteral("size"), width > 0 ? width : 2},
                       {QStringLiteral("color"), colorText(color.value_or(QColor(255, 0, 0)))},
                       {QStringLiteral("line"), QJsonArray()}};
}

bool isWebUrl(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isFetchable(const QString &address)
{
    return isWebUrl(address) && AppSettings::isPrivateTransport(QUrl(address));
}

QJsonObject pageRecord(const PageKeys &page, const QString &nextFilePath)
{
    return QJsonObject{{QLatin1String(kPageName), page.name},
                       {QLatin1String(kPageFileId), page.fileId},
                       {QLatin1String(kPageType), page.type},
                       {QLatin1String(kPageFilePath), page.filePath},
                       {QLatin1String(kNextFilePath), nextFilePath}};
}

QJsonObject mediaRecord(const PageKeys &page, const QString &url, const QString &status, double seekSecs)
{
    QJsonObject record = pageRecord(page);
    record.insert(QLatin1String(kPageMedia),
                  QJsonObject{{QStringLiteral("url"), url},
                              {QStringLiteral("status"), status},
                              {QStringLiteral("seek"), QString::asprintf("%.0f", seekSecs)}});
    return record;
}

QJsonObject drawRecord(const PageKeys &page, const QJsonArray &lines)
{
    QJsonObject record = pageRecord(page);
    record.insert(QLatin1String(kPageDraw),
                  QJsonObject{{QStringLiteral("status"), QStringLiteral("draw")}, {QStringLiteral("lines"), lines}});
    return record;
}

QJsonObject clearRecord(const PageKeys &page)
{
    QJsonObject record = pageRecord(page);
    record.insert(QLatin1String(kPageDraw), QJsonObject{{QStringLiteral("status"), QStringLiteral("clear")}});
    return record;
}

} // namespace SlideSync
