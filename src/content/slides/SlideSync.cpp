// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "content/slides/SlideSync.h"

#include "core/settings/AppSettings.h"

#include <QLineF>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace SlideSync {

namespace {

// Translates between the room's JSON records and the slide show's values, and bounds what a
// received drawing may cost. Readers take numbers as JSON numbers or as text and fall back to a
// default or an empty result on bad input. pageDrawing reads a page's strokes point by point
// against a load budget and keeps the JSON in step with what it accepted. The record builders all
// start from pageRecord and add a media or draw object. Nothing here keeps state between calls.
int component(double fraction)
{
    return std::clamp(static_cast<int>(fraction * 255.0), 0, 255);
}

QString fixed1(double v)
{
    // One decimal is kept, so 103.26 is written "103.3".
    return QString::asprintf("%.1f", v);
}

// A number written as text, as QString::toDouble reads it (white space around it and a leading "+" allowed). Point
// texts come by the ten thousand in one record: short ASCII texts are read without a detour through the locale.
double textNumber(const QString &text, bool *ok)
{
    constexpr qsizetype kShort = 32;
    char buffer[kShort];
    qsizetype n = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f || n == kShort)
            return text.trimmed().toDouble(ok);
        buffer[n++] = char(c.unicode());
    }
    const char *begin = buffer;
    const char *end = buffer + n;
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    // from_chars does not accept a leading "+", so one is skipped. "+5" reads as 5, while "+-5"
    // and a lone "+" keep theirs and fail.
    if (end - begin > 1 && *begin == '+' && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double d = 0;
    // Reading must use up the whole text: "12px" yields 12 but stops early and is refused.
    const auto [stop, error] = std::from_chars(begin, end, d);
    *ok = begin != end && error == std::errc() && stop == end;
    return *ok ? d : 0;
}

} // namespace

QString colorText(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QString::asprintf("0x%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

QColor colorFrom(const QJsonValue &value)
{
    bool ok = false;
    quint32 bits = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range test comes before the cast, which would be undefined for a value that does not
        // fit. 16711680 is 0xff0000, plain red.
        ok = d >= 0 && d <= 0xffffff && std::isfinite(d);
        bits = ok ? static_cast<quint32>(d) : 0;
    } else if (value.isString()) {
        // Text is read as hexadecimal with or without "0x": "255" means 0x255, or (0, 2, 85),
        // while the number 255 is pure blue. Of 8 digits the first two are ignored.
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
        d = textNumber(value.toString(), &ok);
    }
    // Text such as "inf" can parse as a number; it is refused here so that lengths and positions
    // stay finite.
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
    // Anything but an array becomes an empty one and fails the size test.
    const QJsonArray pair = value.toArray();
    if (pair.size() < 2)
        return std::nullopt;
    const auto x = numberFrom(pair.first());
    const auto y = numberFrom(pair.last());
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

namespace {

// A stroke's colour and width, without its points.
Stroke strokeHeader(const QJsonObject &object)
{
    Stroke stroke;
    stroke.color = colorFrom(object.value(QLatin1String("color")));
    const auto width = numberFrom(object.value(QLatin1String("size")));
    // A missing, zero or negative width becomes 2, and 250 is held to 100, which also bounds the
    // weights computed from it.
    stroke.width = width && *width > 0 ? std::min(*width, 100.0) : 2.0;
    return stroke;
}

} // namespace

std::optional<Stroke> strokeFrom(const QJsonValue &record)
{
    if (!record.isObject())
        return std::nullopt;
    const QJsonObject object = record.toObject();
    Stroke stroke = strokeHeader(object);
    const QJsonArray line = object.value(QLatin1String("line")).toArray();
    // The limit counts entries, readable or not. Unreadable ones are skipped, and a stroke left
    // without points is no stroke.
    const qsizetype count = std::min(line.size(), kMaxPointsPerStroke);
    stroke.points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        if (const auto p = pointFrom(line.at(i)))
            stroke.points.append(*p);
    if (stroke.points.isEmpty())
        return std::nullopt;
    return stroke;
}

DrawingLoad &DrawingLoad::operator+=(const DrawingLoad &other)
{
    points += other.points;
    length += other.length;
    return *this;
}

double pointWeight(double width)
{
    // Grows with the square of the width: 1 at width 0, 2 at 16 and about 40 at 100.
    return 1 + (width / 16) * (width / 16);
}

double lengthWeight(double width)
{
    // Grows far more slowly than the point weight: width 100 gives about 1.39.
    return 1 + width / 256;
}

DrawingLoad loadOf(const Stroke &stroke, double scale)
{
    DrawingLoad load;
    // Ten points at width 16 weigh 20. pageDrawing adds up the same weights point by point, so the
    // two must change together.
    load.points = double(stroke.points.size()) * pointWeight(stroke.width);
    double length = 0;
    for (qsizetype i = 1; i < stroke.points.size(); ++i)
        length += QLineF(stroke.points.at(i - 1), stroke.points.at(i)).length();
    load.length = length * scale * lengthWeight(stroke.width);
    return load;
}

double referenceScale(const QSizeF &pageSize)
{
    const double diagonal = std::hypot(pageSize.width(), pageSize.height());
    // A page without area gives 0, which avoids a division by zero and leaves lengths out of the
    // load.
    return pageSize.isEmpty() || !std::isfinite(diagonal) ? 0 : kReferenceDiagonal / diagonal;
}

PageDrawing pageDrawing(const QJsonArray &lines, const QSizeF &pageSize)
{
    PageDrawing drawing;
    const double scale = referenceScale(pageSize);
    const qsizetype records = std::min(lines.size(), kMaxStrokes);
    // Where the budget ran out: the record and the number of its line entries kept.
    std::optional<std::pair<qsizetype, qsizetype>> cut;
    for (qsizetype r = 0; r < records && !cut; ++r) {
        const QJsonObject object = lines.at(r).toObject();
        Stroke stroke = strokeHeader(object);
        const double perPoint = pointWeight(stroke.width);
        const double perLength = scale * lengthWeight(stroke.width);
        const QJsonArray line = object.value(QLatin1String("line")).toArray();
        const qsizetype count = std::min(line.size(), kMaxPointsPerStroke);
        for (qsizetype k = 0; k < count; ++k) {
            const auto p = pointFrom(line.at(k));
            if (!p)
                continue;
            DrawingLoad more{perPoint, 0};
            // A stroke's first point has no segment before it and so adds no length.
            if (!stroke.points.isEmpty())
                more.length = QLineF(stroke.points.last(), *p).length() * perLength;
            // Tried on a copy, so a point that does not fit leaves the accepted load unchanged.
            DrawingLoad total = drawing.load;
            total += more;
            if (!total.fitsPage()) {
                // k counts JSON entries, not accepted points. If entry 3 is unreadable and entry 7
                // does not fit, the stroke has 6 points and the JSON keeps entries 0 to 6.
                cut = std::pair{r, k};
                break;
            }
            drawing.load = total;
            stroke.points.append(*p);
        }
        if (!stroke.points.isEmpty())
            drawing.strokes.append(std::move(stroke));
    }
    if (!cut && records == lines.size()) {
        drawing.lines = lines;
        return drawing;
    }
    // Records before the cut are kept whole. The cut one is shortened below, or left out when its
    // very first entry did not fit.
    const qsizetype kept = cut ? cut->first : records;
    for (qsizetype r = 0; r < kept; ++r)
        drawing.lines.append(lines.at(r));
    if (cut && cut->second > 0) {
        // Edited as a copy of the record, so its colour, size and other keys survive and only the
        // points are shortened.
        QJsonObject last = lines.at(cut->first).toObject();
        const QJsonArray line = last.value(QLatin1String("line")).toArray();
        QJsonArray head;
        for (qsizetype k = 0; k < cut->second; ++k)
            head.append(line.at(k));
        last.insert(QStringLiteral("line"), head);
        drawing.lines.append(last);
    }
    return drawing;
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
    // A relative path such as "slides/1.png" has no scheme and is refused.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isFetchable(const QString &address)
{
    // The transport test runs second, so it sees only valid http or https addresses with a host.
    return isWebUrl(address) && AppSettings::isPrivateTransport(QUrl(address));
}

QJsonObject pageRecord(const PageKeys &page, const QString &nextFilePath)
{
    // The next path is present even when empty; receivers then skip the preload.
    return QJsonObject{{QLatin1String(kPageName), page.name},
                       {QLatin1String(kPageFileId), page.fileId},
                       {QLatin1String(kPageType), page.type},
                       {QLatin1String(kPageFilePath), page.filePath},
                       {QLatin1String(kNextFilePath), nextFilePath}};
}

QJsonObject mediaRecord(const PageKeys &page, const QString &url, const QString &status, double seekSecs)
{
    QJsonObject record = pageRecord(page);
    // The seek is rounded to whole seconds and sent as text: 12.7 becomes "13", which loadVideo
    // turns into 13000 ms.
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
    // Needs no lines, as the status alone makes receivers clear the page.
    record.insert(QLatin1String(kPageDraw), QJsonObject{{QStringLiteral("status"), QStringLiteral("clear")}});
    return record;
}

} // namespace SlideSync
