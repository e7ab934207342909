// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The page state record the presenter pushes with "push_media_sync" and every member applies: the page's keys, the
// next page for preloading, and either the page video's state ("page_media") or the pen drawing ("page_draw").
// Strokes are kept in page coordinates (units of the page image, origin top-left, y down). Receivers read colours,
// sizes and coordinates whether they come as texts or as JSON numbers.

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace SlideSync {

// Page state keys.
inline constexpr char kPageName[] = "page_name";
inline constexpr char kPageFileId[] = "page_fileid";
inline constexpr char kPageType[] = "page_type";
inline constexpr char kPageFilePath[] = "page_filepath";
inline constexpr char kNextFilePath[] = "next_filepath";
inline constexpr char kPageMedia[] = "page_media";
inline constexpr char kPageDraw[] = "page_draw";

// Most strokes and points taken from one record; the rest is ignored.
inline constexpr qsizetype kMaxStrokes = 10000;
inline constexpr qsizetype kMaxPointsPerStroke = 20000;

// The drawing one page may carry in all, whatever its strokes; a record beyond it is cut where the budget ends, and
// the presenter's pen stops there. Both measures grow with the pen's width, as the cost of painting does: a point
// counts 1 + (w / 16)², a point of stroked length 1 + w / 256 (w the width in points). Lengths are taken in a
// reference view in which the page's diagonal is kReferenceDiagonal points, so that every member cuts a record at
// the same place whatever the size of its window.
inline constexpr double kMaxPagePoints = 100000;
inline constexpr double kMaxPageLength = 300000;
inline constexpr double kReferenceDiagonal = 1500;

// "0x" and six lower-case hex digits, each component of 0..1 times 255, truncated.
[[nodiscard]] QString colorText(const QColor &color);
// A colour text with or without "0x", or a number; red bits 16-23, green 8-15, blue 0-7. Red when unreadable.
[[nodiscard]] QColor colorFrom(const QJsonValue &value);
// The numeric value of a JSON number or of a text holding one.
[[nodiscard]] std::optional<double> numberFrom(const QJsonValue &value);
// A point as the record writes it: ["x", "y"] with one decimal each.
[[nodiscard]] QJsonArray pointJson(const QPointF &page);
// A received point: its first and last elements as numbers; none for anything shorter or not numeric.
[[nodiscard]] std::optional<QPointF> pointFrom(const QJsonValue &value);

// One stroke ready to draw.
struct Stroke {
    QColor color;
    double width = 2;
    QList<QPointF> points; // page coordinates
    bool operator==(const Stroke &) const = default;
};

// The work of painting strokes, weighted as the page budget counts it.
struct DrawingLoad {
    double points = 0;
    double length = 0;
    DrawingLoad &operator+=(const DrawingLoad &other);
    [[nodiscard]] bool fitsPage() const { return points <= kMaxPagePoints && length <= kMaxPageLength; }
};
// The weights of one point and of one unit of stroked length for a pen width.
[[nodiscard]] double pointWeight(double width);
[[nodiscard]] double lengthWeight(double width);
// The load of a stroke whose page units are `scale` points long.
[[nodiscard]] DrawingLoad loadOf(const Stroke &stroke, double scale);
// Reference points per page unit for a page image size (0 for an empty size).
[[nodiscard]] double referenceScale(const QSizeF &pageSize);

// A page's strokes cut to the page budget: the strokes to draw, the records that hold exactly them (the list as
// given when nothing was cut), and their load.
struct PageDrawing {
    QList<Stroke> strokes;
    QJsonArray lines;
    DrawingLoad load;
};
[[nodiscard]] PageDrawing pageDrawing(const QJsonArray &lines, const QSizeF &pageSize);
// Reads a stroke record; malformed points are skipped. None when nothing drawable is left.
[[nodiscard]] std::optional<Stroke> strokeFrom(const QJsonValue &record);
// A new stroke record with no points yet (width 0 means 2, no colour means red).
[[nodiscard]] QJsonObject newStroke(int width, const std::optional<QColor> &color);

// Page image and video addresses are taken only as absolute http(s) URLs with a host.
[[nodiscard]] bool isWebUrl(const QString &address);
// What is fetched from such an address, by the presenter and by viewers alike: https, or plain http only to this
// machine, as every request of the client.
[[nodiscard]] bool isFetchable(const QString &address);

// The page keys of a record.
struct PageKeys {
    QString name;
    QString fileId;
    QString type;
    QString filePath; // the signed page image URL
};
[[nodiscard]] QJsonObject pageRecord(const PageKeys &page, const QString &nextFilePath = QString());
[[nodiscard]] QJsonObject mediaRecord(const PageKeys &page, const QString &url, const QString &status, double seekSecs);
[[nodiscard]] QJsonObject drawRecord(const PageKeys &page, const QJsonArray &lines);
[[nodiscard]] QJsonObject clearRecord(const PageKeys &page);

} // namespace SlideSync
