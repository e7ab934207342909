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
inline constexpr qsizetype kMaxStrokes = 5000;
inline constexpr qsizetype kMaxPointsPerStroke = 20000;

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
};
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
